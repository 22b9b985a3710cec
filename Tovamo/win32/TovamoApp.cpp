// tovamo.exe: the script runner's window.
#include "TovamoApp.h"

#include <cstdio>
#include <memory>
#include <string>

#include "desktop/DesktopLoader.h"
#include "desktop/TemplateMatcher.h"

int main() {
  std::string error;
  const std::unique_ptr<desktop::Desktop> desktop = desktop::OpenDesktop(error);
  if (!desktop) {
    std::fprintf(stderr, "tovamo: %s\n", error.c_str());
    return 1;
  }
  // One matcher for every run of the session, so that its work memory stays warm.
  desktop::TuneProcessForSearches();
  desktop::TemplateMatcher matcher;
  InitInstance(*desktop, matcher);
  return 0;
}
