// tovamo: the script runner's window.
#include "TovamoApp.h"

#include <unistd.h>

#include <QApplication>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "TovamoDlg.h"
#include "TovamoIcon.h"
#include "desktop/DesktopLoader.h"
#include "desktop/TemplateMatcher.h"
#include "gui/GuiCommon.h"
#include "programs/StopSignals.h"
#include "sjis/Trace.h"

CTovamoApp theApp;

namespace {

std::string CurrentDirectory() {
  // An unreadable directory leaves the folder empty, which lists no scripts.
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE || buffer.size() > (1u << 20)) return std::string();
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

}  // namespace

int CTovamoApp::Run(int argc, char** argv) {
  // The engine's traces go to standard output (tovamo-run chooses standard error).
  trace::SetOutput(stdout);
  // The scripts need the X display; find out before any widget exists, because the
  // window system would otherwise end the process without a word about why.
  std::string error;
  const std::unique_ptr<desktop::Desktop> desktop = desktop::OpenDesktop(error);
  if (!desktop) {
    std::fprintf(stderr, "tovamo: %s\n", error.c_str());
    return 1;
  }
  // One matcher for every run of the session, so that its work memory stays warm.
  desktop::TuneProcessForSearches();
  desktop::TemplateMatcher matcher;
  // Ctrl+C or a kill during a run ends it cleanly: block logged, keys given back.
  const programs::ScopedStopAction abortOnStop(programs::StopStep::kAbortRun,
                                               [&desktop = *desktop](int signal) { desktop.RequestAbort(signal); });
  QApplication app(argc, argv);
  gui::SetUpApplication(app, gui::ToQString(kProgramName), TovamoIcon());
  InitInstance(*desktop, matcher);
  desktop->ReleaseHeld();
  return programs::StopExitStatus();
}

void CTovamoApp::InitInstance(desktop::Desktop& desktop, desktop::ImageMatcher& matcher) {
  m_workFolder = CurrentDirectory();
  CTovamoDlg dialog(desktop, m_workFolder, &matcher);
  dialog.exec();
}

int main(int argc, char** argv) { return theApp.Run(argc, argv); }
