// SIGINT and SIGTERM: the handler only records the signal and writes it to a pipe; a
// thread of this module reads the pipe and runs the actions.
#include "programs/StopSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

namespace programs {
namespace {

constexpr std::size_t kSteps = static_cast<std::size_t>(StopStep::kCount);

std::atomic<int> g_signal{0};
std::atomic<bool> g_served{false};
int g_pipe[2] = {-1, -1};
std::mutex g_mutex;  // guards the actions
std::array<StopAction, kSteps> g_actions;
std::once_flag g_installed;

extern "C" void OnSignal(int number) {
  int none = 0;
  if (!g_signal.compare_exchange_strong(none, number)) {
    // Asked again while the first request is being served: end now.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(number, &fallback, nullptr);
    raise(number);
    return;
  }
  const int saved = errno;
  const char byte = static_cast<char>(number);
  [[maybe_unused]] const ssize_t n = write(g_pipe[1], &byte, 1);
  errno = saved;
}

void Serve() {
  char byte = 0;
  ssize_t n;
  do n = read(g_pipe[0], &byte, 1);
  while (n < 0 && errno == EINTR);
  if (n != 1) return;
  const int number = g_signal.load();
  std::lock_guard lock(g_mutex);
  for (const StopAction& action : g_actions)
    if (action) action(number);
  g_served = true;
}

void Install() {
  if (pipe2(g_pipe, O_CLOEXEC) != 0) return;
  std::thread(Serve).detach();
  struct sigaction action {};
  action.sa_handler = &OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int number : {SIGINT, SIGTERM}) sigaction(number, &action, nullptr);
}

}  // namespace

void InstallStopSignals() { std::call_once(g_installed, Install); }

void OnStop(StopStep step, StopAction action) {
  InstallStopSignals();
  std::lock_guard lock(g_mutex);
  StopAction& slot = g_actions[static_cast<std::size_t>(step)];
  slot = std::move(action);
  if (slot && g_served) slot(g_signal.load());
}

int StopSignal() { return g_signal.load(); }

int StopExitStatus() {
  const int number = g_signal.load();
  return number > 0 ? 128 + number : 0;
}

}  // namespace programs
