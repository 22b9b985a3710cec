#include "PlotwickApp.h"

#include "AppIcon.h"
#include "PlotwickDlg.h"
#include "gui/GuiCommon.h"

CPlotwickApp::CPlotwickApp(int& argc, char** argv) : QApplication(argc, argv) {
  gui::SetUpApplication(*this, QStringLiteral("Plotwick"), plotwick::AppIcon());
}

bool CPlotwickApp::InitInstance() {
  CPlotwickDlg dialog;
  dialog.OnInitDialog();
  dialog.exec();
  return false;
}
