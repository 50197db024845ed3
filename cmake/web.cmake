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
  "SHELL:--js-library ${PROJECT_SOURCE_DIR}/web/page.js")
set_property(TARGET korvex APPEND PROPERTY INTERFACE_LINK_DEPENDS
             ${PROJECT_SOURCE_DIR}/web/shell.html ${PROJECT_SOURCE_DIR}/web/page.js)
# The tests reach the platform layer through the static library by this name.
add_library(korvex_static ALIAS korvex)

add_executable(varn game/Varn.cpp)
target_link_libraries(varn PRIVATE korvex)
