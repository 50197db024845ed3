# `cmake --install build/web --prefix P` installs the browser build beside (not over) the
# desktop's: P/bin/korvex-web, the library and the C libraries it links in P/lib/korvex-web
# (with the CMake package for Emscripten projects), the headers in P/include/korvex-web, and the
# page's shell, scripts and shared files in P/share/korvex/web.
set(KORVEX_WEB_LIBDIR ${CMAKE_INSTALL_LIBDIR}/korvex-web)
set(KORVEX_WEB_SHAREDIR ${CMAKE_INSTALL_DATADIR}/korvex/web)
install(TARGETS korvex ARCHIVE DESTINATION ${KORVEX_WEB_LIBDIR})
install(FILES ${KORVEX_SYSTEM_LIBRARIES} DESTINATION ${KORVEX_WEB_LIBDIR})
install(FILES ${KORVEX_PUBLIC_HEADERS}/graphics.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/korvex-web)
install(DIRECTORY ${KORVEX_PUBLIC_HEADERS}/compat/
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/korvex-web/compat FILES_MATCHING PATTERN "*.h")
install(FILES cmake/korvexWebConfig.cmake DESTINATION ${KORVEX_WEB_LIBDIR}/cmake/korvex
        RENAME korvexConfig.cmake)
install(FILES cmake/korvex_web_page.cmake DESTINATION ${KORVEX_WEB_LIBDIR}/cmake/korvex)
install(FILES web/shell.html web/page.js web/files.js web/link_flags.txt
        DESTINATION ${KORVEX_WEB_SHAREDIR})
# The faces every page fetches from its fonts/ folder.
install(DIRECTORY ${KORVEX_WEB_FACES}/fonts DESTINATION ${KORVEX_WEB_SHAREDIR}/site
        PATTERN .shipped EXCLUDE)
install(PROGRAMS web/korvex-web DESTINATION ${CMAKE_INSTALL_BINDIR})
