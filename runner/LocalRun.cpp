#include "LocalRun.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "BeforeCommand.h"
#include "ChildProcess.h"
#include "ExitStatus.h"
#include "Png.h"
#include "Reports.h"
#include "desktop/Desktop.h"
#include "desktop/DesktopLoader.h"
#include "desktop/TemplateMatcher.h"
#include "engine/EventMaker.h"
#include "engine/ScriptRun.h"
#include "programs/StopSignals.h"
#include "sjis/Sjis.h"
#include "sjis/TextFile.h"
#include "sjis/Trace.h"

namespace runner {
namespace {

constexpr int kLeftoverGraceMs = 3000;

void PrintUtf8(std::FILE* stream, const std::string& cp932) {
  const std::string utf8 = sjis::ToUtf8(cp932);
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
  std::fflush(stream);
}

// Keeps the pictures of the search that ended a script: only a failing search can be
// the last one of a failed script, since the script ends at the line that fails.
class EvidenceKeeper : public ImageSearchObserver {
 public:
  void OnImageSearch(const ImageSearchView& view) override {
    if (!view.failsLine || !view.scored || !view.captured || !view.templ) {
      kept_.reset();
      return;
    }
    Kept k;
    k.evidence.templatePath = sjis::ToUtf8(view.templatePath);
    k.evidence.areaLeft = view.area.left;
    k.evidence.areaTop = view.area.top;
    k.evidence.areaRight = view.area.right;
    k.evidence.areaBottom = view.area.bottom;
    k.evidence.left = view.left;
    k.evidence.top = view.top;
    k.evidence.width = view.templ->width;
    k.evidence.height = view.templ->height;
    k.evidence.score = view.score;
    k.evidence.threshold = view.threshold;
    k.evidence.hit = view.hit;
    k.templ = *view.templ;
    k.candidate = Crop(*view.captured, view.left - view.area.left, view.top - view.area.top, view.templ->width,
                       view.templ->height);
    kept_ = std::move(k);
  }
  void Clear() { kept_.reset(); }

  struct Kept {
    ImageEvidence evidence;
    desktop::Image templ;
    desktop::Image candidate;
  };
  std::optional<Kept>& Last() { return kept_; }

 private:
  std::optional<Kept> kept_;
};

std::string PictureName(int number, const char* what) {
  char name[64];
  std::snprintf(name, sizeof name, "%03d-%s.png", number, what);
  return name;
}

void KeepPictures(desktop::Desktop& desktop, EvidenceKeeper& keeper, const LocalSettings& settings, int number,
                  ScriptOutcome& outcome) {
  const bool failed = outcome.status == Status::Failed || outcome.status == Status::Stopped;
  if (settings.reportDir.empty() || !(failed || settings.screenshotsAlways)) return;
  std::string error;
  desktop::Image screen;
  const int width = desktop.GetSystemMetrics(desktop::SM_CXSCREEN);
  const int height = desktop.GetSystemMetrics(desktop::SM_CYSCREEN);
  if (desktop.CaptureScreen(0, 0, width, height, screen)) {
    const std::string name = PictureName(number, "screen");
    if (WritePng(settings.reportDir + "/" + name, screen, error)) {
      outcome.screenshot = name;
      outcome.screenWidth = width;
      outcome.screenHeight = height;
    }
  }
  auto& kept = keeper.Last();
  if (outcome.status == Status::Failed && kept) {
    ImageEvidence evidence = kept->evidence;
    const std::string templ = PictureName(number, "template");
    const std::string candidate = PictureName(number, "candidate");
    if (WritePng(settings.reportDir + "/" + templ, kept->templ, error)) evidence.templatePng = templ;
    if (WritePng(settings.reportDir + "/" + candidate, kept->candidate, error)) evidence.candidatePng = candidate;
    outcome.image = std::move(evidence);
  }
  if (!error.empty()) Complain(error);
}

void Record(const LocalSettings& settings, const ScriptOutcome& outcome) {
  if (settings.recordFile.empty()) return;
  const int fd = open(settings.recordFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const std::string text = EncodeOutcome(outcome);
  [[maybe_unused]] const ssize_t n = write(fd, text.data(), text.size());
  close(fd);
}

// Runs one script; fills the outcome and returns the script's exit status.
int RunOne(desktop::Desktop& desktop, desktop::ImageMatcher& matcher, const Unit& unit, const std::string& name,
           const LocalSettings& settings, int number, ScriptOutcome& outcome) {
  EvidenceKeeper keeper;
  const auto start = std::chrono::steady_clock::now();
  const ScriptRunResult run = RunScriptFileWith(desktop, name, &matcher, &keeper);
  outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!run.loaded) {
    Complain("cannot load " + sjis::ToUtf8(sjis::FileNameForDisplay(name)));
    outcome.status = Status::NotLoaded;
    outcome.error = "cannot load " + ScriptLabel(unit, name);
    return kNotLoaded;
  }
  PrintUtf8(stdout, run.block);
  outcome.block = sjis::ToUtf8(run.block);
  outcome.status = run.result == 0 ? Status::Passed : run.result > 0 ? Status::Stopped : Status::Failed;
  if (run.result > 0) outcome.error = sjis::ToUtf8(kMessageCancelled);
  if (run.result < 0) outcome.error = sjis::ToUtf8(run.errorText);
  // Stopped by a signal: reported as a stopped script, as a job that a signal ended is.
  if (const int signal = desktop.AbortReason(); signal > 0 && run.result < 0) {
    outcome.status = Status::Stopped;
    outcome.error = "stopped by signal " + std::to_string(signal);
  }
  KeepPictures(desktop, keeper, settings, number, outcome);
  return run.result == 0 ? kAllSucceeded : run.result > 0 ? kStopped : kFailed;
}

}  // namespace

int RunUnits(desktop::Desktop& desktop, desktop::ImageMatcher& matcher, const std::vector<Unit>& units,
             const LocalSettings& settings, Progress& progress, std::vector<ScriptOutcome>& outcomes) {
  int status = kAllSucceeded;
  int number = settings.numberFrom;
  for (const Unit& unit : units) {
    // A folder's scripts run inside it, as Tovamo started there would run them.
    const int home = unit.folder.empty() ? -1 : open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool entered = unit.folder.empty() || (home >= 0 && chdir(unit.folder.c_str()) == 0);
    for (const std::string& name : unit.scripts) {
      ScriptOutcome outcome;
      outcome.label = ScriptLabel(unit, name);
      if (status != kAllSucceeded) {
        outcome.error = "not run after a failure";
      } else if (!entered) {
        Complain("cannot enter folder " + unit.folder);
        outcome.status = Status::NotLoaded;
        outcome.error = "cannot enter folder " + unit.folder;
        status = kNotLoaded;
      } else {
        status = RunOne(desktop, matcher, unit, name, settings, number, outcome);
      }
      ++number;
      progress.Done(outcome);
      Record(settings, outcome);
      outcomes.push_back(std::move(outcome));
    }
    if (home >= 0) {
      if (fchdir(home) != 0) std::perror("tovamo-run: cannot return to the starting folder");
      close(home);
    }
  }
  return status;
}

int RunInThisProcess(const Options& options, const std::vector<Unit>& units) {
  if (!options.display.empty()) setenv("DISPLAY", options.display.c_str(), 1);
  trace::SetOutput(stderr);
  std::string error;
  const std::unique_ptr<desktop::Desktop> desktop = desktop::OpenDesktop(error);
  if (!desktop) {
    Complain(error);
    return kUsage;
  }
  std::optional<programs::ScopedStopAction> abortOnStop;
  abortOnStop.emplace(programs::StopStep::kAbortRun,
                      [&desktop = *desktop](int signal) { desktop.RequestAbort(signal); });
  const bool worker = !options.record.empty();
  LocalSettings settings;
  settings.reportDir = options.report;
  settings.screenshotsAlways = options.screenshotsAlways;
  settings.numberFrom = options.numberFrom;
  settings.recordFile = options.record;
  if (!settings.reportDir.empty() && !MakeFolders(settings.reportDir, error)) {
    Complain(error);
    return kUsage;
  }

  BeforeCommand before;
  std::optional<programs::ScopedStopAction> stopBefore;
  if (!options.before.empty()) {
    const char* display = std::getenv("DISPLAY");
    if (!before.Start(options.before, {{"DISPLAY", display ? display : ""}},
                      BeforeLogPath(options.report, options.junit, 0), error)) {
      Complain("--before: " + error);
      return kUsage;
    }
    stopBefore.emplace(programs::StopStep::kStopCommands, [&before](int) { before.AskToStop(); });
  }

  std::size_t total = 0;
  for (const Unit& unit : units) total += unit.scripts.size();
  SuiteInfo suite = StartSuite();
  const auto start = std::chrono::steady_clock::now();
  Progress progress(stderr, static_cast<int>(total), !worker && Progress::IsTerminal(stderr));
  std::vector<ScriptOutcome> outcomes;
  // One matcher for all the scripts, so that its work memory stays warm.
  desktop::TemplateMatcher matcher;
  int status = RunUnits(*desktop, matcher, units, settings, progress, outcomes);
  // A stopped or failed script must not leave the user's keys or buttons pressed.
  desktop->ReleaseHeld();
  // Ended from outside: by a signal, or the display was lost (never a failed script's 1).
  if (const int signalled = programs::StopExitStatus()) status = signalled;
  if (desktop->AbortReason() == desktop::kDisplayLost) status = kUsage;
  abortOnStop.reset();
  if (const std::string failure = BeforeFailure(before, 0); !failure.empty()) {
    Complain(failure);
    suite.beforeFailures.push_back(failure);
    status = std::max<int>(status, kBeforeFailed);
  }
  stopBefore.reset();  // before the command's state changes under it
  before.Stop();
  // What the command started and left running, even outside its group, ends too.
  if (!options.before.empty()) EndDescendants({}, kLeftoverGraceMs);

  suite.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (worker) return status;
  progress.Summary(outcomes, suite.seconds);
  if (!WriteReports(options.junit, options.report, outcomes, suite, error)) {
    std::fprintf(stderr, "tovamo-run: %s", error.c_str());
    return status == kAllSucceeded ? kUsage : status;
  }
  return status;
}

}  // namespace runner
