# korvex_web_page(target [FILES file-or-folder...]) for a program of the browser build: packs the
# files with it, as NAME.data beside its page, into the in-page file system's root folder, where
# the program starts (a file under its own name, a folder's contents as they are), and, where
# KORVEX_WEB_SITE_FILES names the files every page needs (an installed Korvex), copies them beside
# the page.
function(korvex_web_page target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FILES")
  foreach(path IN LISTS arg_FILES)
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
  if(KORVEX_WEB_SITE_FILES)
    add_custom_command(TARGET ${target} POST_BUILD
                       COMMAND ${CMAKE_COMMAND} -E copy_directory ${KORVEX_WEB_SITE_FILES}
                               $<TARGET_FILE_DIR:${target}>)
  endif()
endfunction()
