// Test entry for the real-X tests: some tests press keys from a second connection on a
// second thread, so Xlib must be made thread-safe before any other call.
// clang-format off
// Before Xlib: its macros (None, Bool) would break the test framework's headers.
#include <gtest/gtest.h>
// clang-format on

#include <X11/Xlib.h>

int main(int argc, char** argv) {
  XInitThreads();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
