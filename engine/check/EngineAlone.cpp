// Built only to prove that the engine links with nothing but the desktop interface
// and its in-memory backend: no X11, no OpenCV, no Qt (see engine/CMakeLists.txt).
#include "desktop/MemoryDesktop.h"
#include "engine/EventMaker.h"

int main() {
  desktop::MemoryDesktop desk(640, 480);
  CEvent_Maker engine(desk);
  return engine.ExecuteLine("MOV 10,20") == 0 && desk.Events().size() == 1 ? 0 : 1;
}
