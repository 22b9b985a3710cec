#include "PlotwickApp.h"

#include "AppIcon.h"
#include "PlotwickDlg.h"

CPlotwickApp::CPlotwickApp(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("Plotwick"));
  setWindowIcon(plotwick::AppIcon());
}

bool CPlotwickApp::InitInstance() {
  CPlotwickDlg dialog;
  dialog.OnInitDialog();
  dialog.exec();
  return false;
}
