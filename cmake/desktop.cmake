# The Linux desktop build: X11 windows, fontconfig and FreeType, the system's picture libraries,
# cairo and CUPS for printing, and the PulseAudio client for sound.
find_package(PkgConfig REQUIRED)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11 xext)
pkg_check_modules(FONTS REQUIRED IMPORTED_TARGET freetype2 fontconfig)
# Picture decoders: PNG (libpng), JPEG (libjpeg-turbo) and GIF (giflib, which has no pkg-config
# file).
pkg_check_modules(PICTURES REQUIRED IMPORTED_TARGET libpng libjpeg)
find_library(GIF_LIBRARY gif REQUIRED)
find_path(GIF_INCLUDE_DIR gif_lib.h REQUIRED)
# Printing: PDF pages drawn with cairo, handed to CUPS (libcups has no pkg-config file on Debian).
pkg_check_modules(PRINTING REQUIRED IMPORTED_TARGET cairo)
find_library(CUPS_LIBRARY cups REQUIRED)
# Sound: PlaySound, Beep and the PC speaker's tone play through the desktop's sound server
# (PulseAudio, or PipeWire's PulseAudio server) on libpulse's asynchronous interface.
pkg_check_modules(SOUND REQUIRED IMPORTED_TARGET libpulse)

# The face text falls back on when fontconfig offers none, built into the library.
find_file(KORVEX_BUILTIN_FACE DejaVuSansMono.ttf PATHS /usr/share/fonts/truetype/dejavu REQUIRED
          NO_DEFAULT_PATH)
set_source_files_properties(graphics/platform/font/desktop/builtin_face.cpp PROPERTIES
                            COMPILE_DEFINITIONS "KORVEX_BUILTIN_FACE=${KORVEX_BUILTIN_FACE}"
                            OBJECT_DEPENDS ${KORVEX_BUILTIN_FACE})
target_include_directories(korvex_objects PRIVATE ${GIF_INCLUDE_DIR})
set(KORVEX_SYSTEM_LIBRARIES PkgConfig::X11 PkgConfig::FONTS PkgConfig::PICTURES
                            PkgConfig::PRINTING PkgConfig::SOUND ${GIF_LIBRARY} ${CUPS_LIBRARY}
                            Threads::Threads)
target_link_libraries(korvex_objects PUBLIC ${KORVEX_SYSTEM_LIBRARIES})

add_library(korvex_static STATIC $<TARGET_OBJECTS:korvex_objects>)
target_link_libraries(korvex_static PUBLIC korvex_objects)
set_target_properties(korvex_static PROPERTIES OUTPUT_NAME korvex)

add_library(korvex SHARED $<TARGET_OBJECTS:korvex_objects>)
target_include_directories(korvex PUBLIC $<BUILD_INTERFACE:${KORVEX_PUBLIC_HEADERS}>
                                          $<BUILD_INTERFACE:${KORVEX_PUBLIC_HEADERS}/compat>
                                          $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
                                          $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/korvex/compat>)
# Old C programs use <math.h> without naming the maths library.
target_link_libraries(korvex INTERFACE m)
target_link_libraries(korvex PRIVATE ${KORVEX_SYSTEM_LIBRARIES})
set_target_properties(korvex PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION 0)

add_executable(varn game/Varn.cpp)
target_link_libraries(varn PRIVATE korvex)

include(cmake/install.cmake)
