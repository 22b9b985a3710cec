// Synthetic input through XTest: mouse events with normalised coordinates, keys by
// virtual-key code, the key state, the screen size.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>

namespace desktop::x11 {

class X11Input {
 public:
  explicit X11Input(Display* display);
  ~X11Input();  // undoes temporary keycode bindings
  X11Input(const X11Input&) = delete;
  X11Input& operator=(const X11Input&) = delete;

  int ScreenWidth() const;
  int ScreenHeight() const;
  // flags and normalised dx, dy as the desktop interface gives them; flushed at once.
  void Mouse(std::uint32_t flags, std::uint32_t dx, std::uint32_t dy);
  void Key(std::uint8_t vk, bool up);
  // Types one character (a Unicode code point) as the text it is: on its own key of the
  // layout, with Shift when it is that key's second level, or else on a spare keycode
  // borrowed for it. Control characters have no key and are not sent.
  void Char(char32_t c);
  // Gives back the keycodes that Char borrowed, once the text is typed.
  void EndText();
  bool IsKeyDown(std::uint8_t vk);

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace desktop::x11
