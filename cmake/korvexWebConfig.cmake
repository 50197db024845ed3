# The browser build of Korvex, for projects configured with Emscripten's toolchain
# (emcmake cmake ... -Dkorvex_DIR=<prefix>/lib/korvex-web/cmake/korvex):
#   find_package(korvex REQUIRED)
#   add_executable(hello hello.cpp)
#   target_link_libraries(hello PRIVATE korvex::korvex)
#   korvex_web_page(hello [FILES file-or-folder...])
# Programs become NAME.html pages; korvex_web_page puts beside them the files every page needs
# and ships the files given with the program (it finds them in its working folder).
get_filename_component(_korvex_prefix "${CMAKE_CURRENT_LIST_DIR}/../../../.." ABSOLUTE)
set(_korvex_lib ${_korvex_prefix}/lib/korvex-web)
set(_korvex_share ${_korvex_prefix}/share/korvex/web)

if(NOT TARGET korvex::korvex)
  add_library(korvex::korvex STATIC IMPORTED)
  file(GLOB _korvex_libraries ${_korvex_lib}/lib*.a)
  list(REMOVE_ITEM _korvex_libraries ${_korvex_lib}/libkorvex.a)
  file(STRINGS ${_korvex_share}/link_flags.txt _korvex_link_options)
  list(APPEND _korvex_link_options "SHELL:--shell-file ${_korvex_share}/shell.html")
  file(GLOB _korvex_page_scripts ${_korvex_share}/*.js)
  foreach(script ${_korvex_page_scripts})
    list(APPEND _korvex_link_options "SHELL:--js-library ${script}")
  endforeach()
  set_target_properties(korvex::korvex PROPERTIES
    IMPORTED_LOCATION ${_korvex_lib}/libkorvex.a
    INTERFACE_INCLUDE_DIRECTORIES
      "${_korvex_prefix}/include/korvex-web;${_korvex_prefix}/include/korvex-web/compat"
    INTERFACE_COMPILE_OPTIONS -pthread
    INTERFACE_LINK_LIBRARIES "${_korvex_libraries}"
    INTERFACE_LINK_OPTIONS "${_korvex_link_options}")
endif()

# Emscripten's toolchain makes .js programs; a Korvex program is a page.
set(CMAKE_EXECUTABLE_SUFFIX .html)

# The files every page needs, copied beside each page by korvex_web_page.
set(KORVEX_WEB_SITE_FILES ${_korvex_share}/site)
include(${CMAKE_CURRENT_LIST_DIR}/korvex_web_page.cmake)
