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
# A Windows build puts quib.exe, README.md and quib.txt (the manual page as
# plain text) at the top of the prefix instead, and its cpack makes the
# release zip of these three alone: quib-<version>-win64.zip, all in one
# folder quib-<version>-win64/.
include(CMakePackageConfigHelpers)

set(QUIB_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/quib)

if(WIN32)
  install(TARGETS quib RUNTIME DESTINATION . COMPONENT program)
  install(FILES README.md DESTINATION . COMPONENT program)
  # The manual page as text, for a system without man. Made from doc/quib.1
  # at build time, so the two cannot differ. A build without groff (a native
  # Windows one, say) still makes quib.exe.
  find_program(QUIB_GROFF groff)
  if(QUIB_GROFF)
    set(QUIB_MANUAL_TEXT ${PROJECT_BINARY_DIR}/quib.txt)
    add_custom_command(OUTPUT ${QUIB_MANUAL_TEXT}
      COMMAND ${CMAKE_COMMAND} -DGROFF=${QUIB_GROFF} -DPAGE=${PROJECT_SOURCE_DIR}/doc/quib.1
        -DTEXT=${QUIB_MANUAL_TEXT} -P ${PROJECT_SOURCE_DIR}/cmake/man_to_text.cmake
      DEPENDS doc/quib.1 cmake/man_to_text.cmake
      COMMENT "Formatting the manual page as text")
    add_custom_target(quib_manual_text ALL DEPENDS ${QUIB_MANUAL_TEXT})
    install(FILES ${QUIB_MANUAL_TEXT} DESTINATION . COMPONENT program)
  elseif(PROJECT_IS_TOP_LEVEL)
    message(WARNING "groff not found: the release zip will lack the manual (quib.txt)")
  endif()
else()
  install(TARGETS quib RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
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
if(WIN32)
  # Only the program, README and manual: the library and the Unix files
  # (manual page, completions) stay out of the zip.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-win64)
  set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};quib;program;/")
else()
  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A project that builds quib inside its own tree keeps its own packaging.
if(PROJECT_IS_TOP_LEVEL)
  include(CPack)
endif()
