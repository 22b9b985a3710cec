// The one owner of the stop requests: the actions run once, in the order of their steps,
// outside the signal handler; a second request ends the process as the signal does.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "programs/StopSignals.h"

namespace {

using programs::StopStep;

// Registers actions against their order (one replaced, one removed), asks to stop,
// prints what ran, sets an action late, and asks again.
void RequestTwice() {
  std::mutex mutex;
  std::string seen;
  const auto note = [&](const char* what) {
    return [&mutex, &seen, what](int signal) {
      std::lock_guard lock(mutex);
      seen += std::string(what) + ":" + std::to_string(signal) + " ";
    };
  };
  programs::OnStop(StopStep::kAbortRun, note("wrong"));
  programs::OnStop(StopStep::kAbortRun, note("abort"));
  programs::OnStop(StopStep::kStopCommands, note("gone"));
  { const programs::ScopedStopAction gone(StopStep::kStopCommands, note("gone")); }
  programs::OnStop(StopStep::kStopCommands, note("commands"));
  std::raise(SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (bool done = false; !done && std::chrono::steady_clock::now() < deadline;) {
    {
      std::lock_guard lock(mutex);
      done = seen.find("abort") != std::string::npos;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // nothing runs twice
  {
    std::lock_guard lock(mutex);
    std::fprintf(stderr, "%sstatus %d signal %d\n", seen.c_str(), programs::StopExitStatus(), programs::StopSignal());
  }
  // An action set after the request runs at once.
  programs::OnStop(StopStep::kAbortRun, note("late"));
  std::fprintf(stderr, "%s\n", seen.c_str());
  std::raise(SIGINT);
  std::fprintf(stderr, "still running after the second request\n");
  std::exit(0);
}

void AskNothing() {
  programs::InstallStopSignals();
  std::fprintf(stderr, "status %d signal %d\n", programs::StopExitStatus(), programs::StopSignal());
  std::exit(0);
}

// Each case runs in a child process of its own: the handlers are the process's.
TEST(StopSignals, ActionsRunInStepOrderThenASecondRequestEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RequestTwice(), ::testing::KilledBySignal(SIGINT),
              "^commands:15 abort:15 status 143 signal 15\ncommands:15 abort:15 late:15 \n$");
}

TEST(StopSignals, NothingRequestedMeansNoStatus) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(AskNothing(), ::testing::ExitedWithCode(0), "^status 0 signal 0\n$");
}

}  // namespace
