# The faces the browser build ships: for every font request the library makes, the file this
# machine's fontconfig picks for it, exactly as the desktop build's face lookup asks
# (graphics/platform/font/desktop/face_match.cpp), so text in the page has the desktop's faces
# and metrics. The files are copied into KORVEX_WEB_FACES/fonts, with the built-in face
# (DejaVu Sans Mono); KORVEX_WEB_FACES/face_map.inc lists the requests and their files for
# graphics/platform/font/web/face_match.cpp. Included by the web build; the desktop tests run it
# as a script (cmake -DKORVEX_WEB_FACES=DIR -P) to check the answers against fontconfig's.
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()
find_program(KORVEX_FC_MATCH fc-match REQUIRED)
if(NOT KORVEX_WEB_FACES)
  set(KORVEX_WEB_FACES ${CMAKE_BINARY_DIR}/korvex-faces)
endif()

# The requests of graphics/text.cpp's eleven fonts and of the default font
# (font_object.cpp): the face name with any " Bold" moved into the weight, the generic family
# face_request.cpp gives it, the weight. Fonts that ask the same are listed once.
set(KORVEX_FACE_REQUESTS
    "Console|monospace|700"
    "Times New Roman|serif|400"
    "Small Fonts|sans-serif|400"
    "MS Sans Serif|sans-serif|400"
    "Arial|sans-serif|400"
    "Script|cursive|400"
    "Times New Roman|sans-serif|400"
    "Courier New|sans-serif|400"
    "Courier New|sans-serif|700"
    "|sans-serif|400")

find_file(KORVEX_WEB_BUILTIN_FACE DejaVuSansMono.ttf PATHS /usr/share/fonts/truetype/dejavu
          REQUIRED NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)

file(REMOVE_RECURSE ${KORVEX_WEB_FACES})
file(MAKE_DIRECTORY ${KORVEX_WEB_FACES}/fonts)
file(COPY ${KORVEX_WEB_BUILTIN_FACE} DESTINATION ${KORVEX_WEB_FACES}/fonts)
set(shippedPaths ${KORVEX_WEB_BUILTIN_FACE})
set(map "// Made by cmake/web_faces.cmake: face name, generic family, weight, file, index.\n")
foreach(request IN LISTS KORVEX_FACE_REQUESTS)
  string(REPLACE "|" ";" fields "${request}")
  list(GET fields 0 face)
  list(GET fields 1 generic)
  list(GET fields 2 weight)
  # FcWeightFromOpenType: 400 is fontconfig's 80 (regular), 700 its 200 (bold).
  if(weight EQUAL 700)
    set(fcWeight 200)
  else()
    set(fcWeight 80)
  endif()
  set(families "${generic}")
  if(face)
    set(families "${face},${generic}")
  endif()
  # Printable ASCII, as the desktop's lookup asks of every face.
  execute_process(
    COMMAND ${KORVEX_FC_MATCH} -f "%{file}|%{index}|%{outline}"
            "${families}:weight=${fcWeight}:slant=0:charset=20-7e"
    OUTPUT_VARIABLE answer RESULT_VARIABLE status)
  string(REPLACE "|" ";" answer "${answer}")
  list(LENGTH answer fieldCount)
  if(NOT status EQUAL 0 OR NOT fieldCount EQUAL 3)
    message(FATAL_ERROR "fc-match found no face for \"${request}\": install the font packages.")
  endif()
  list(GET answer 0 path)
  list(GET answer 1 index)
  list(GET answer 2 outline)
  if(NOT outline STREQUAL "True")
    message(FATAL_ERROR "fc-match answers \"${request}\" with ${path}, which is no outline face.")
  endif()
  get_filename_component(name "${path}" NAME)
  if(NOT "${path}" IN_LIST shippedPaths)
    if(EXISTS ${KORVEX_WEB_FACES}/fonts/${name})
      message(FATAL_ERROR "Two font files are named ${name}: ${path} and another.")
    endif()
    list(APPEND shippedPaths "${path}")
    file(COPY "${path}" DESTINATION ${KORVEX_WEB_FACES}/fonts)
  endif()
  string(APPEND map "{\"${face}\", \"${generic}\", ${weight}, \"${name}\", ${index}},\n")
endforeach()
file(WRITE ${KORVEX_WEB_FACES}/face_map.inc "${map}")
get_filename_component(KORVEX_WEB_BUILTIN_FACE_NAME ${KORVEX_WEB_BUILTIN_FACE} NAME)
