// Waiting for something that another process or the display server brings about.
// Standard C++ only: the tests of every tier use it, the Windows tier's included.
#pragma once

#include <chrono>
#include <thread>

namespace test {

// Asks done() until it holds, pausing between the asks; false once timeout has passed
// without it holding. What has to happen between the asks (an X connection synced,
// Qt's events handled) belongs in done itself.
template <typename Done>
bool WaitUntil(Done&& done, std::chrono::milliseconds timeout = std::chrono::seconds(10),
               std::chrono::milliseconds pause = std::chrono::milliseconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(pause);
  }
  return true;
}

}  // namespace test
