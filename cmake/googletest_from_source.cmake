# GoogleTest built from the distribution's source package, for builds (the
# Windows cross build) where the installed library is for the wrong system.
set(QUIB_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest source tree")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${QUIB_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# The source tree defines GTest::gtest and GTest::gtest_main itself.
