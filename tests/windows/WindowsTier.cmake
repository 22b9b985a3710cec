# Set-up of the Windows tier, included by tests/CMakeLists.txt in the Windows build.

# GoogleTest from Debian's source package, built with the cross compiler.
set(TOVAMO_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source (Debian package googletest)")
if(NOT EXISTS ${TOVAMO_GTEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest's source is missing at ${TOVAMO_GTEST_SOURCE}: run scripts/setup.sh --windows")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${TOVAMO_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# One Wine prefix per test run: the first test boots it in a temporary folder, the
# last one stops its server and removes it. Every test program runs through
# with-wine.sh, which finds the prefix through the state file.
set(WITH_WINE ${CMAKE_CURRENT_LIST_DIR}/../tools/with-wine.sh)
set(TOVAMO_WINE_STATE ${CMAKE_BINARY_DIR}/wine-prefix.path)
set(CMAKE_CROSSCOMPILING_EMULATOR ${WITH_WINE} --state ${TOVAMO_WINE_STATE} --)
set(TOVAMO_TEST_FIXTURES wine)

add_test(NAME windows.wine-boot COMMAND ${WITH_WINE} --state ${TOVAMO_WINE_STATE} --boot)
add_test(NAME windows.wine-shutdown COMMAND ${WITH_WINE} --state ${TOVAMO_WINE_STATE} --shutdown)
set_tests_properties(windows.wine-boot PROPERTIES FIXTURES_SETUP wine LABELS windows TIMEOUT 120)
set_tests_properties(windows.wine-shutdown PROPERTIES FIXTURES_CLEANUP wine LABELS windows TIMEOUT 60)
