// plotwick.exe: the test-case editor.
#include "PlotwickDlg.h"
#include "gui/win32/WinGui.h"

int main() {
  gui::win::InitCommonControls95();
  CPlotwickDlg dialog;
  dialog.DoModal();
  return 0;
}
