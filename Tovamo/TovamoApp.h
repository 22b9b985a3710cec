// The runner program: one application object that opens the desktop, captures the
// working folder and runs the main window modally.
#pragma once

#include <string>

namespace desktop {
class Desktop;
class ImageMatcher;
}  // namespace desktop

class CTovamoApp {
 public:
  // The whole program; returns the process's exit status.
  int Run(int argc, char** argv);

  // The current directory at start-up; the script list and the scripts' relative
  // names are read against it. Never changed afterwards.
  std::string m_workFolder;

 private:
  void InitInstance(desktop::Desktop& desktop, desktop::ImageMatcher& matcher);
};

extern CTovamoApp theApp;
