# `cmake --install` puts the shared library, the public headers, a pkg-config file (korvex.pc)
# and a CMake package (find_package(korvex) giving korvex::korvex) under the prefix.
include(CMakePackageConfigHelpers)

set(KORVEX_PUBLIC_HEADERS graphics/graphics.h graphics/conio.h graphics/dos.h)

install(TARGETS korvex EXPORT korvexTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${KORVEX_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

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
