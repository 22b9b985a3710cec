// The application object: starts the main window and ends the program with it.
#pragma once

#include <QApplication>

class CPlotwickApp : public QApplication {
 public:
  CPlotwickApp(int& argc, char** argv);
  // Runs the main window modally. Returns false: the program ends when it closes.
  bool InitInstance();
};
