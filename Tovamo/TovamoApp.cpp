// tovamo: the script runner's window.
#include "TovamoApp.h"

#include <unistd.h>

#include <QApplication>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "TovamoDlg.h"
#include "TovamoIcon.h"
#include "engine/EventMaker.h"
#include "gui/GuiCommon.h"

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
  // The scripts need the X display; find out before any widget exists, because the
  // window system would otherwise end the process without a word about why.
  std::string error;
  if (ProcessDesktop(&error) == nullptr) {
    std::fprintf(stderr, "tovamo: %s\n", error.c_str());
    return 1;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(gui::ToQString(kProgramName));
  QApplication::setWindowIcon(TovamoIcon());
  InitInstance();
  return 0;
}

void CTovamoApp::InitInstance() {
  m_workFolder = CurrentDirectory();
  CTovamoDlg dialog(*ProcessDesktop(), m_workFolder);
  dialog.exec();
}

int main(int argc, char** argv) { return theApp.Run(argc, argv); }
