# The browser build (Emscripten): the web page's window system, with zlib, libpng, libjpeg-turbo,
# giflib and FreeType built for the browser from Debian's sources by web/build_libraries.sh.
# Every program that links korvex becomes NAME.html (+ .js, .wasm, .worker.js): its main runs on
# a worker thread of its own, so blocking calls (getch, delay) never stop the page, and the page's
# thread only takes input and shows pictures.
set(KORVEX_WEB_LIBRARIES ${PROJECT_SOURCE_DIR}/build/web-libraries/prefix
    CACHE PATH "Where web/build_libraries.sh put the C libraries built for the browser")
if(NOT EXISTS ${KORVEX_WEB_LIBRARIES}/built-v1)
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/web/build_libraries.sh
                          ${KORVEX_WEB_LIBRARIES}/.. RESULT_VARIABLE built)
  if(NOT built EQUAL 0)
    message(FATAL_ERROR "The C libraries for the browser could not be built (see above).")
  endif()
endif()

set(CMAKE_EXECUTABLE_SUFFIX .html)
# Threads need every object compiled for shared memory, the programs' own included.
target_compile_options(korvex_objects PUBLIC -pthread)

target_include_directories(korvex_objects PRIVATE ${KORVEX_WEB_LIBRARIES}/include
                                                  ${KORVEX_WEB_LIBRARIES}/include/freetype2)
# The faces text draws with, shipped beside the pages (see the end of this file).
include(cmake/web_faces.cmake)
target_include_directories(korvex_objects PRIVATE ${KORVEX_WEB_FACES})
set_source_files_properties(graphics/platform/font/web/builtin_face.cpp PROPERTIES
                            COMPILE_DEFINITIONS
                            "KORVEX_BUILTIN_FACE_NAME=${KORVEX_WEB_BUILTIN_FACE_NAME}")

set(KORVEX_SYSTEM_LIBRARIES)
foreach(name freetype png16 jpeg gif z)
  list(APPEND KORVEX_SYSTEM_LIBRARIES ${KORVEX_WEB_LIBRARIES}/lib/lib${name}.a)
endforeach()

add_library(korvex STATIC $<TARGET_OBJECTS:korvex_objects>)
set_target_properties(korvex PROPERTIES OUTPUT_NAME korvex)
target_include_directories(korvex PUBLIC ${KORVEX_PUBLIC_HEADERS} ${KORVEX_PUBLIC_HEADERS}/compat)
target_link_libraries(korvex PUBLIC ${KORVEX_SYSTEM_LIBRARIES})
target_compile_options(korvex INTERFACE -pthread)
# The link flags every program takes, kept in one file with korvex-web and the installed package.
file(STRINGS ${PROJECT_SOURCE_DIR}/web/link_flags.txt KORVEX_WEB_LINK_FLAGS)
target_link_options(korvex INTERFACE ${KORVEX_WEB_LINK_FLAGS}
  "SHELL:--shell-file ${PROJECT_SOURCE_DIR}/web/shell.html"
  "SHELL:--js-library ${PROJECT_SOURCE_DIR}/web/page.js"
  "SHELL:--js-library ${PROJECT_SOURCE_DIR}/web/files.js")
set_property(TARGET korvex APPEND PROPERTY INTERFACE_LINK_DEPENDS
             ${PROJECT_SOURCE_DIR}/web/link_flags.txt ${PROJECT_SOURCE_DIR}/web/shell.html ${PROJECT_SOURCE_DIR}/web/page.js
             ${PROJECT_SOURCE_DIR}/web/files.js)
# The tests reach the platform layer through the static library by this name.
add_library(korvex_static ALIAS korvex)

add_executable(varn game/Varn.cpp)
target_link_libraries(varn PRIVATE korvex)

include(cmake/korvex_web_page.cmake)

# Every page fetches its faces from the fonts/ folder beside it; programs build after the copy.
add_custom_command(OUTPUT ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/fonts/.shipped
                   COMMAND ${CMAKE_COMMAND} -E copy_directory ${KORVEX_WEB_FACES}/fonts
                           ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/fonts
                   COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/fonts/.shipped
                   DEPENDS ${KORVEX_WEB_FACES}/face_map.inc
                   COMMENT "Shipping the faces beside the pages")
add_custom_target(korvex_web_faces DEPENDS ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/fonts/.shipped)
add_dependencies(korvex korvex_web_faces)
