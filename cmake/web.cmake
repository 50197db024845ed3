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
# The faces text draws with, shipped beside every program (see the end of this file).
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
target_link_options(korvex INTERFACE
  -pthread -sPROXY_TO_PTHREAD -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 -sMINIFY_HTML=0
  -Wno-pthreads-mem-growth
  "SHELL:--shell-file ${PROJECT_SOURCE_DIR}/web/shell.html"
  "SHELL:--js-library ${PROJECT_SOURCE_DIR}/web/page.js"
  "SHELL:--js-library ${PROJECT_SOURCE_DIR}/web/files.js")
set_property(TARGET korvex APPEND PROPERTY INTERFACE_LINK_DEPENDS
             ${PROJECT_SOURCE_DIR}/web/shell.html ${PROJECT_SOURCE_DIR}/web/page.js
             ${PROJECT_SOURCE_DIR}/web/files.js)
# The tests reach the platform layer through the static library by this name.
add_library(korvex_static ALIAS korvex)

add_executable(varn game/Varn.cpp)
target_link_libraries(varn PRIVATE korvex)

# Packs files with the program, as NAME.data beside its page, into the in-page file system's root
# folder, where the program starts: files the program reads, such as the pictures it shows with
# readimagefile. Each argument is a file, packed under its own name, or a folder, whose contents
# are packed.
function(korvex_web_files target)
  foreach(path IN LISTS ARGN)
    get_filename_component(path ${path} ABSOLUTE)
    if(IS_DIRECTORY ${path})
      target_link_options(${target} PRIVATE "SHELL:--preload-file ${path}@/")
      file(GLOB_RECURSE packed CONFIGURE_DEPENDS ${path}/*)
    else()
      get_filename_component(name ${path} NAME)
      target_link_options(${target} PRIVATE "SHELL:--preload-file ${path}@/${name}")
      set(packed ${path})
    endif()
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${packed})
  endforeach()
endfunction()

# Every program's page fetches its faces from the fonts/ folder beside it: once all programs are
# known, each folder that holds one gets a copy.
function(korvex_ship_faces_beside_programs)
  set(folders ${PROJECT_SOURCE_DIR})
  set(programs)
  while(folders)
    list(POP_FRONT folders folder)
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      get_target_property(linked ${target} LINK_LIBRARIES)
      if(type STREQUAL "EXECUTABLE" AND ("korvex" IN_LIST linked OR
                                         "korvex_static" IN_LIST linked))
        get_property(output DIRECTORY ${folder} PROPERTY BINARY_DIR)
        list(APPEND outputs ${output})
        list(APPEND programs ${target})
      endif()
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES outputs)
  set(copies)
  foreach(output IN LISTS outputs)
    add_custom_command(OUTPUT ${output}/fonts/.shipped
                       COMMAND ${CMAKE_COMMAND} -E copy_directory ${KORVEX_WEB_FACES}/fonts
                               ${output}/fonts
                       COMMAND ${CMAKE_COMMAND} -E touch ${output}/fonts/.shipped
                       DEPENDS ${KORVEX_WEB_FACES}/face_map.inc
                       COMMENT "Shipping the faces beside the programs in ${output}")
    list(APPEND copies ${output}/fonts/.shipped)
  endforeach()
  add_custom_target(korvex_web_faces ALL DEPENDS ${copies})
  foreach(program IN LISTS programs)
    add_dependencies(${program} korvex_web_faces)
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL korvex_ship_faces_beside_programs)
