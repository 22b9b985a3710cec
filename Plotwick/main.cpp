// Plotwick: the test-case editor.
#include "PlotwickApp.h"

int main(int argc, char** argv) {
  CPlotwickApp app(argc, argv);
  app.InitInstance();
  return 0;
}
