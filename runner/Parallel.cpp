#include "Parallel.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "BeforeCommand.h"
#include "ChildProcess.h"
#include "PrivateDisplay.h"
#include "Progress.h"
#include "Reports.h"
#include "engine/ScriptRun.h"

namespace runner {
namespace {

constexpr int kUsage = 4;
constexpr int kJobStopTimeoutMs = 10000;

int g_signalPipe[2] = {-1, -1};
struct sigaction g_previous[2];  // SIGINT, SIGTERM

void OnSignal(int sig) {
  const char byte = static_cast<char>(sig);
  [[maybe_unused]] const ssize_t n = write(g_signalPipe[1], &byte, 1);
}

void CatchSignals() {
  if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &g_previous[0]);
  sigaction(SIGTERM, &action, &g_previous[1]);
}

// After the clean-up: what the signal did before this runner caught it.
[[noreturn]] void ChainSignal(int sig) {
  const struct sigaction& previous = g_previous[sig == SIGINT ? 0 : 1];
  sigaction(sig, &previous, nullptr);
  const bool handler = (previous.sa_flags & SA_SIGINFO)
                           ? previous.sa_sigaction != nullptr
                           : previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN;
  if (handler) raise(sig);
  std::fflush(stdout);
  std::exit(128 + sig);
}

int PendingSignal() {
  char byte = 0;
  return g_signalPipe[0] >= 0 && read(g_signalPipe[0], &byte, 1) == 1 ? byte : 0;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Job {
  PrivateDisplay display;
  BeforeCommand before;
  pid_t worker = -1;
  std::size_t unit = 0;
};

struct UnitState {
  bool started = false;
  bool done = false;
  int exitCode = 0;
  std::string outPath;
  std::string recordPath;
  std::vector<ScriptOutcome> outcomes;
};

class Supervisor {
 public:
  Supervisor(const Options& options, const std::vector<Unit>& units) : options_(options), units_(units) {}
  ~Supervisor() {
    for (auto& job : jobs_)
      if (job->worker > 0) Terminate(job->worker, true, kJobStopTimeoutMs);
    // All commands are asked to end at once, so that their grace periods overlap.
    for (auto& job : jobs_) job->before.AskToStop();
    for (auto& job : jobs_) {
      job->before.Stop();
      job->display.Stop();
    }
    if (!temp_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(temp_, ec);
    }
  }

  int Run();
  int CaughtSignal() const { return signal_; }

 private:
  bool Prepare(std::string& error);
  void StartUnit(Job& job, std::size_t unit);
  void Finish(Job& job, int waitStatus);
  void PrintReady();
  void StopAll(int sig);
  int Conclude(double seconds);

  const Options& options_;
  const std::vector<Unit>& units_;
  std::vector<std::unique_ptr<Job>> jobs_;
  std::vector<UnitState> state_;
  std::vector<int> firstNumber_;
  std::string temp_;
  std::size_t next_ = 0;     // first unit not started
  std::size_t printed_ = 0;  // first unit not printed
  bool stopStarting_ = false;
  int worst_ = 0;
  int signal_ = 0;
  std::unique_ptr<Progress> progress_;
  SuiteInfo suite_;
};

bool Supervisor::Prepare(std::string& error) {
  char pattern[] = "/tmp/tovamo-run-XXXXXX";
  if (!mkdtemp(pattern)) {
    error = "cannot make a temporary folder";
    return false;
  }
  temp_ = pattern;
  if (!options_.report.empty() && !MakeFolders(options_.report, error)) return false;

  int total = 0;
  state_.resize(units_.size());
  for (std::size_t i = 0; i < units_.size(); ++i) {
    firstNumber_.push_back(options_.numberFrom + total);
    total += static_cast<int>(units_[i].scripts.size());
    state_[i].outPath = temp_ + "/" + std::to_string(i) + ".out";
    state_[i].recordPath = temp_ + "/" + std::to_string(i) + ".record";
  }
  progress_ = std::make_unique<Progress>(stderr, total, Progress::IsTerminal(stderr));

  // No more displays than there are units to run on them.
  const std::size_t count = std::min<std::size_t>(options_.jobs, units_.size());
  ScreenSettings screen{options_.screenWidth, options_.screenHeight, options_.screenDepth, options_.windowManager};
  // The servers and then their window managers start side by side: each step waits
  // for all of them before the next.
  for (std::size_t i = 0; i < count; ++i) {
    jobs_.push_back(std::make_unique<Job>());
    if (!jobs_.back()->display.Launch(screen, error)) return false;
  }
  for (auto& job : jobs_)
    if (!job->display.WaitServer(error)) return false;
  for (auto& job : jobs_)
    if (!job->display.StartWindowManager(error)) return false;
  for (auto& job : jobs_)
    if (!job->display.WaitWindowManager(error)) return false;
  for (std::size_t i = 0; i < count && !options_.before.empty(); ++i) {
    Job& job = *jobs_[i];
    const int number = options_.jobs > 1 ? static_cast<int>(i) + 1 : 0;
    if (!job.before.Start(options_.before, job.display.Name(), BeforeLogPath(options_.report, options_.junit, number),
                          error)) {
      error = "--before: " + error;
      return false;
    }
  }
  return true;
}

void Supervisor::StartUnit(Job& job, std::size_t unit) {
  UnitState& state = state_[unit];
  state.started = true;
  SpawnRequest request;
  request.argv = {SelfPath(), "--record", state.recordPath, "--number-from", std::to_string(firstNumber_[unit])};
  if (!options_.report.empty()) request.argv.insert(request.argv.end(), {"--report", options_.report});
  if (options_.screenshotsAlways) request.argv.insert(request.argv.end(), {"--screenshots", "always"});
  request.argv.insert(request.argv.end(), {"--", units_[unit].arg});
  request.env = {{"DISPLAY", job.display.Name()}};
  // Its own group: a Ctrl+C on the terminal reaches only this runner, which passes it on once.
  request.ownProcessGroup = true;
  const int out = open(state.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  request.stdoutFd = out;
  std::string error;
  job.unit = unit;
  job.worker = out >= 0 ? Spawn(request, error) : -1;
  if (out >= 0) close(out);
  if (job.worker < 0) {
    std::fprintf(stderr, "tovamo-run: %s\n", error.empty() ? "cannot start a job" : error.c_str());
    Finish(job, 4 << 8);
  }
}

// Reads what the unit's copy recorded; scripts it did not get to are the one it was
// running when it ended (if it ended abnormally) and the skipped rest.
void Supervisor::Finish(Job& job, int waitStatus) {
  UnitState& state = state_[job.unit];
  const Unit& unit = units_[job.unit];
  job.worker = -1;
  state.done = true;
  state.exitCode = ExitCode(waitStatus);
  DecodeOutcomes(ReadAll(state.recordPath), state.outcomes);
  std::size_t printedSoFar = 0;
  // The copy printed its blocks as UTF-8, as the records hold them.
  for (const ScriptOutcome& o : state.outcomes) printedSoFar += o.block.size();
  for (std::size_t i = state.outcomes.size(); i < unit.scripts.size(); ++i) {
    ScriptOutcome o;
    o.label = ScriptLabel(unit, unit.scripts[i]);
    if (i == state.outcomes.size() && state.exitCode != 0) {
      o.status = state.exitCode > 128 ? Status::Stopped : Status::Failed;
      o.error = state.exitCode > 128 ? "stopped by signal " + std::to_string(state.exitCode - 128)
                                     : "tovamo-run ended with status " + std::to_string(state.exitCode);
      const std::string out = ReadAll(state.outPath);
      // The block so far that the copy printed when it was stopped.
      if (out.size() > printedSoFar) o.block = out.substr(printedSoFar);
    } else {
      o.error = "not run after a failure";
    }
    state.outcomes.push_back(std::move(o));
  }
  for (const ScriptOutcome& o : state.outcomes) progress_->Done(o);
  worst_ = std::max(worst_, state.exitCode);
  // One job keeps the order of a run in one process: nothing after a failure.
  if (state.exitCode != 0 && options_.jobs == 1) stopStarting_ = true;
}

void Supervisor::PrintReady() {
  while (printed_ < units_.size() && state_[printed_].done) {
    const std::string out = ReadAll(state_[printed_].outPath);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    ++printed_;
  }
}

void Supervisor::StopAll(int sig) {
  stopStarting_ = true;
  for (auto& job : jobs_)
    if (job->worker > 0) kill(job->worker, sig);
  for (auto& job : jobs_) {
    if (job->worker <= 0) continue;
    int status = 0;
    if (!WaitFor(job->worker, kJobStopTimeoutMs, status)) status = Terminate(job->worker, true, 1000);
    Finish(*job, status);
  }
}

int Supervisor::Conclude(double seconds) {
  // Units never started count as skipped, so that the reports list every script.
  for (std::size_t i = 0; i < units_.size(); ++i) {
    if (state_[i].started) continue;
    state_[i].done = true;
    for (const std::string& name : units_[i].scripts) {
      ScriptOutcome o;
      o.label = ScriptLabel(units_[i], name);
      o.error = "not run after a failure";
      progress_->Done(o);
      state_[i].outcomes.push_back(std::move(o));
    }
  }
  PrintReady();
  std::vector<ScriptOutcome> outcomes;
  for (UnitState& s : state_)
    for (ScriptOutcome& o : s.outcomes) outcomes.push_back(std::move(o));
  suite_.seconds = seconds;
  progress_->Summary(outcomes, seconds);
  std::string error;
  if (!WriteReports(options_.junit, options_.report, outcomes, suite_, error)) {
    std::fprintf(stderr, "tovamo-run: %s", error.c_str());
    if (worst_ == 0) worst_ = kUsage;
  }
  return worst_;
}

int Supervisor::Run() {
  suite_ = StartSuite();
  const auto start = std::chrono::steady_clock::now();
  std::string error;
  if (!Prepare(error)) {
    std::fprintf(stderr, "tovamo-run: %s\n", error.c_str());
    return kUsage;
  }
  for (;;) {
    if ((signal_ = PendingSignal()) != 0) {
      StopAll(signal_);
      break;
    }
    for (auto& job : jobs_) {
      if (job->worker > 0) {
        int status = 0;
        if (waitpid(job->worker, &status, WNOHANG) == job->worker) Finish(*job, status);
      }
      if (job->worker <= 0 && !stopStarting_ && next_ < units_.size()) StartUnit(*job, next_++);
    }
    PrintReady();
    const bool busy = std::any_of(jobs_.begin(), jobs_.end(), [](const auto& j) { return j->worker > 0; });
    if (!busy && (stopStarting_ || next_ >= units_.size())) break;
    pollfd p{g_signalPipe[0], POLLIN, 0};
    poll(&p, g_signalPipe[0] >= 0 ? 1 : 0, 20);
  }
  const int status = Conclude(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return signal_ ? 128 + signal_ : status;
}

}  // namespace

int RunOnPrivateDisplays(const Options& options, const std::vector<Unit>& units) {
  CatchSignals();
  int status = 0;
  int sig = 0;
  {
    Supervisor supervisor(options, units);
    status = supervisor.Run();
    sig = supervisor.CaughtSignal();
  }  // displays and commands stopped, temporary files gone
  if (sig) ChainSignal(sig);
  return status;
}

}  // namespace runner
