// The cross-program test's side of the X display: a window of its own that records
// the input reaching it and shows a picture, and the pointer's position. No Xlib type
// or macro leaks from here (Xlib's None would clash with CheckKind::None).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plotwick::test {

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

struct Box {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// A picture as rows of blue, green, red bytes, top row first.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgr;
};

// One event that reached the window: "ButtonPress 1 X Y", "ButtonRelease 3 X Y" with
// the root position, or "KeyPress NAME" with the key's unshifted keysym name.
using InputLine = std::string;

class TargetWindow {
 public:
  // A framed top-level window titled titleUtf8, its inside at about (x, y) of the
  // screen, showing picture with its top-left corner at (px, py) of the inside.
  TargetWindow(const std::string& titleUtf8, Box inside, const Picture& picture, Point pictureAt);
  ~TargetWindow();
  TargetWindow(const TargetWindow&) = delete;
  TargetWindow& operator=(const TargetWindow&) = delete;

  // False when the display could not be opened or the window never became viewable.
  bool Ready() const;
  std::string Error() const;

  // Where the window really is, in screen pixels, once the window manager placed it.
  Box Inside() const;
  Box Frame() const;
  Point PictureOrigin() const;

  // Gives the window the keyboard focus, and forgets the input so far.
  void Focus();
  // The input that reached the window since the last call, in order.
  std::vector<InputLine> TakeInput();
  Point Pointer() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace plotwick::test
