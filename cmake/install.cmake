# `cmake --install` puts the shared library, the public header, the headers that stand in for
# other systems' (conio.h, windows.h, iostream.h, ...), a pkg-config file (korvex.pc) and a CMake
# package (find_package(korvex) giving korvex::korvex) under the prefix.
#
# The stand-in headers go to a folder of their own, which only korvex.pc's and the CMake package's
# flags put on the include path: another package's build that probes for windows.h or conio.h in
# the prefix's include folder must not find Korvex's.
include(CMakePackageConfigHelpers)

set(KORVEX_COMPAT_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/korvex/compat)

install(TARGETS korvex EXPORT korvexTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} ${KORVEX_COMPAT_INCLUDEDIR})
install(FILES ${KORVEX_PUBLIC_HEADERS}/graphics.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${KORVEX_PUBLIC_HEADERS}/compat/ DESTINATION ${KORVEX_COMPAT_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.h")

install(EXPORT korvexTargets NAMESPACE korvex::
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/korvex)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/korvexConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/korvexConfig.cmake
                              INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/korvex)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/korvexConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/korvexConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/korvexConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/korvex)

# The prefix is found from where korvex.pc lies, so the file holds whatever --prefix was given.
file(RELATIVE_PATH KORVEX_PC_TO_PREFIX /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
configure_file(${CMAKE_CURRENT_LIST_DIR}/korvex.pc.in ${CMAKE_CURRENT_BINARY_DIR}/korvex.pc
               @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/korvex.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
