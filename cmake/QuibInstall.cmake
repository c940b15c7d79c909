# What `cmake --install` puts under the prefix, and the packages cpack makes of it:
#   bin/quib                                  the program
#   include/quib/hash.h, hash_methods.h       the hash family's public headers
#   lib/libquib_hash.a                        the hash family, standing alone
#   lib/cmake/quib/                           CMake package: find_package(quib), quib::hash
#   lib/pkgconfig/quib.pc                     the same for pkg-config
#   share/man/man1/quib.1                     manual page
#   share/bash-completion/completions/quib    bash completion
#   share/zsh/site-functions/_quib            zsh completion
#   share/fish/vendor_completions.d/quib.fish fish completion
include(CMakePackageConfigHelpers)

set(QUIB_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/quib)

install(TARGETS quib RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS quib_hash EXPORT quibTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES hash/hash.h hash/hash_methods.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quib)
install(EXPORT quibTargets NAMESPACE quib:: DESTINATION ${QUIB_CMAKE_DIR})

configure_package_config_file(cmake/quibConfig.cmake.in
  ${PROJECT_BINARY_DIR}/quibConfig.cmake INSTALL_DESTINATION ${QUIB_CMAKE_DIR})
# 0.x releases make no promise across minor versions.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/quibConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/quibConfig.cmake ${PROJECT_BINARY_DIR}/quibConfigVersion.cmake
  DESTINATION ${QUIB_CMAKE_DIR})

# The .pc file finds the prefix from its own place, so the install can move.
set(QUIB_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH QUIB_PC_TO_PREFIX /root/${QUIB_PC_DIR} /root)
configure_file(cmake/quib.pc.in ${PROJECT_BINARY_DIR}/quib.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/quib.pc DESTINATION ${QUIB_PC_DIR})

install(FILES doc/quib.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES completion/quib.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
  RENAME quib)
install(FILES completion/quib.zsh DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/site-functions
  RENAME _quib)
install(FILES completion/quib.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)

set(CPACK_PACKAGE_NAME quib)
set(CPACK_PACKAGE_VENDOR "quib developers")
set(CPACK_PACKAGE_CONTACT "quib developers <quib@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A project that builds quib inside its own tree keeps its own packaging.
if(PROJECT_IS_TOP_LEVEL)
  include(CPack)
endif()
