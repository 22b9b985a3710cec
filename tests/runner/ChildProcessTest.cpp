// Starting the runner's children: the child of a threaded parent makes only
// async-signal-safe calls between fork and exec, so the environment and the program's
// path are ready before the fork.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "ChildProcess.h"
#include "support/ScratchFolder.h"

namespace {

std::atomic<pid_t> g_parent{0};

}  // namespace

// setenv takes the environment's lock and allocates: a child that calls it can hang on a
// lock another thread of the parent held at the fork. Here a call in a child is caught
// and ends that child with a status the tests recognise.
extern "C" int setenv(const char* name, const char* value, int overwrite) {
  if (g_parent.load() != 0 && getpid() != g_parent.load()) _exit(99);
  using Real = int (*)(const char*, const char*, int);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "setenv"));
  return real(name, value, overwrite);
}

namespace {

struct Case {
  const char* what;
  std::vector<std::pair<std::string, std::string>> env;
  const char* expected;  // what the child prints
};

TEST(Spawn, TheChildGetsItsEnvironmentWithoutSetenvAfterFork) {
  g_parent = getpid();
  test::ScratchFolder dir;
  const Case cases[] = {
      {"a new name", {{"TOVAMO_TEST_NEW", "new"}}, "new|inherited|"},
      {"a replaced name", {{"TOVAMO_TEST_KEPT", "replaced"}}, "|replaced|"},
      {"an empty value", {{"TOVAMO_TEST_KEPT", ""}}, "||"},
      {"several", {{"TOVAMO_TEST_NEW", "a=b"}, {"TOVAMO_TEST_KEPT", "ü"}}, "a=b|ü|"},
  };
  ::setenv("TOVAMO_TEST_KEPT", "inherited", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = dir.File("out.txt");
    std::FILE* file = std::fopen(out.c_str(), "w");
    ASSERT_NE(file, nullptr);
    runner::SpawnRequest request;
    // Looked up in $PATH, as before.
    request.argv = {"sh", "-c", "printf '%s|%s|' \"$TOVAMO_TEST_NEW\" \"$TOVAMO_TEST_KEPT\""};
    request.env = c.env;
    request.stdoutFd = fileno(file);
    std::string error;
    const pid_t pid = runner::Spawn(request, error);
    std::fclose(file);
    ASSERT_GT(pid, 0) << error;
    int status = 0;
    ASSERT_TRUE(runner::WaitFor(pid, 10000, status));
    EXPECT_EQ(runner::ExitCode(status), 0) << "99: the child called setenv";
    EXPECT_EQ(test::ReadBytes(out), c.expected);
  }
  ::unsetenv("TOVAMO_TEST_KEPT");
  g_parent = 0;
}

TEST(Spawn, AProgramThatCannotRunIsAnErrorThatNamesIt) {
  test::ScratchFolder dir;
  const std::string notExecutable = dir.Write("plain.txt", "#!/bin/sh\n");
  const struct {
    std::string program;
    const char* reason;
  } cases[] = {
      {"tovamo-no-such-program", "No such file or directory"},
      {"/nonexistent/tovamo", "No such file or directory"},
      {notExecutable, "Permission denied"},
  };
  for (const auto& c : cases) {
    runner::SpawnRequest request;
    request.argv = {c.program};
    std::string error;
    EXPECT_EQ(runner::Spawn(request, error), -1) << c.program;
    EXPECT_EQ(error, "cannot run " + c.program + ": " + c.reason);
  }
}

}  // namespace
