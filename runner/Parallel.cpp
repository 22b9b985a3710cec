#include "Parallel.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "BeforeCommand.h"
#include "ChildProcess.h"
#include "ExitStatus.h"
#include "PrivateDisplay.h"
#include "Progress.h"
#include "Reports.h"
#include "RunFolder.h"
#include "engine/ScriptRun.h"
#include "programs/StopSignals.h"

namespace runner {
namespace {

constexpr int kJobStopTimeoutMs = 10000;
constexpr int kLeftoverGraceMs = 3000;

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
    // What the commands started and left running, even outside their groups.
    if (!options_.before.empty()) EndDescendants({temp_.Remover()}, kLeftoverGraceMs);
  }

  int Run();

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
  RunFolder temp_;
  std::size_t next_ = 0;     // first unit not started
  std::size_t printed_ = 0;  // first unit not printed
  bool stopStarting_ = false;
  int worst_ = 0;
  int signal_ = 0;  // the stop request this runner received
  std::string auth_;
  std::unique_ptr<Progress> progress_;
  SuiteInfo suite_;
};

bool Supervisor::Prepare(std::string& error) {
  if (!temp_.Make(error)) return false;
  if (!options_.report.empty() && !MakeFolders(options_.report, error)) return false;
  // Only those who can read the run's folder may use its displays: the scripts' copies
  // of the runner, the window managers, the --before commands and this process's checks
  // that the displays answer (which read XAUTHORITY; set before any thread starts).
  auth_ = temp_.Path() + "/Xauthority";
  if (!WriteAuthority(auth_, error)) return false;
  setenv("XAUTHORITY", auth_.c_str(), 1);
  programs::InstallStopSignals();

  int total = 0;
  state_.resize(units_.size());
  for (std::size_t i = 0; i < units_.size(); ++i) {
    firstNumber_.push_back(options_.numberFrom + total);
    total += static_cast<int>(units_[i].scripts.size());
    state_[i].outPath = temp_.Path() + "/" + std::to_string(i) + ".out";
    state_[i].recordPath = temp_.Path() + "/" + std::to_string(i) + ".record";
  }
  progress_ = std::make_unique<Progress>(stderr, total, Progress::IsTerminal(stderr));

  // No more displays than there are units to run on them.
  const std::size_t count = std::min<std::size_t>(options_.jobs, units_.size());
  ScreenSettings screen{options_.screenWidth, options_.screenHeight, options_.screenDepth, options_.windowManager};
  // The servers and then their window managers start side by side: each step waits
  // for all of them before the next.
  for (std::size_t i = 0; i < count; ++i) {
    jobs_.push_back(std::make_unique<Job>());
    if (!jobs_.back()->display.Launch(screen, auth_, error)) return false;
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
    if (!job.before.Start(options_.before, {{"DISPLAY", job.display.Name()}, {"XAUTHORITY", auth_}},
                          BeforeLogPath(options_.report, options_.junit, number), error)) {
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
  request.env = {{"DISPLAY", job.display.Name()}, {"XAUTHORITY", auth_}};
  // Its own group: a Ctrl+C on the terminal reaches only this runner, which passes it on once.
  request.ownProcessGroup = true;
  const int out = open(state.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  request.stdoutFd = out;
  std::string error;
  job.unit = unit;
  job.worker = out >= 0 ? Spawn(request, error) : -1;
  if (out >= 0) close(out);
  if (job.worker < 0) {
    Complain(error.empty() ? "cannot start a job" : error);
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
  // A signal this runner did not receive (the out-of-memory killer, someone's kill) is
  // the job's failure, not a stop of the run: the run must not look as if it had been
  // killed itself.
  const int killedBy = programs::StopSignal() != 0 ? 0
                       : WIFSIGNALED(waitStatus)   ? WTERMSIG(waitStatus)
                       : state.exitCode > 128      ? state.exitCode - 128
                                                   : 0;
  std::string killed;
  if (killedBy) {
    const char* name = sigabbrev_np(killedBy);
    killed = "killed by signal " + std::to_string(killedBy) + (name ? std::string(" (SIG") + name + ")" : "");
    state.exitCode = kFailed;
    // The copy saw the signal and recorded itself as stopped.
    if (!state.outcomes.empty() && state.outcomes.back().status == Status::Stopped) {
      state.outcomes.back().status = Status::Failed;
      state.outcomes.back().error = killed;
    }
  }
  std::size_t printedSoFar = 0;
  // The copy printed its blocks as UTF-8, as the records hold them.
  for (const ScriptOutcome& o : state.outcomes) printedSoFar += o.block.size();
  for (std::size_t i = state.outcomes.size(); i < unit.scripts.size(); ++i) {
    ScriptOutcome o;
    o.label = ScriptLabel(unit, unit.scripts[i]);
    if (i == state.outcomes.size() && state.exitCode != 0) {
      const bool stopped = state.exitCode > 128;
      o.status = stopped ? Status::Stopped : Status::Failed;
      o.error = !killed.empty() ? killed
                : stopped       ? "stopped by signal " + std::to_string(state.exitCode - 128)
                                : "tovamo-run ended with status " + std::to_string(state.exitCode);
      const std::string out = ReadAll(state.outPath);
      // The block so far that the copy printed when it was stopped.
      if (out.size() > printedSoFar) o.block = out.substr(printedSoFar);
    } else {
      o.error = "not run after a failure";
    }
    state.outcomes.push_back(std::move(o));
  }
  if (!killed.empty()) {
    for (const ScriptOutcome& o : state.outcomes)
      if (o.error == killed) Complain("the job that ran " + o.label + " was " + killed);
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
  for (std::size_t i = 0; i < jobs_.size(); ++i) {
    const std::string failure = BeforeFailure(jobs_[i]->before, options_.jobs > 1 ? static_cast<int>(i) + 1 : 0);
    if (failure.empty()) continue;
    Complain(failure);
    suite_.beforeFailures.push_back(failure);
    worst_ = std::max<int>(worst_, kBeforeFailed);
  }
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
    Complain(error);
    return kUsage;
  }
  for (;;) {
    if ((signal_ = programs::StopSignal()) != 0) {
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
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const int status = Conclude(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return signal_ ? 128 + signal_ : status;
}

}  // namespace

int RunOnPrivateDisplays(const Options& options, const std::vector<Unit>& units) {
  Supervisor supervisor(options, units);
  return supervisor.Run();
}

}  // namespace runner
