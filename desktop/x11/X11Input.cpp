// Synthetic input through XTest. Virtual-key codes become keysyms, keysyms become
// keycodes of the server's keymap; a keysym that no key gives on its first level gets
// a spare keycode of its own for the life of this object, so the key arrives as the
// key meant whatever the Shift and NumLock state. Typed text borrows spare keycodes
// the same way for characters the layout has no plain or shifted key for, and gives
// them back when the text is done.
#include "X11Input.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "desktop/Desktop.h"

namespace desktop::x11 {
namespace {

struct XFreeDeleter {
  void operator()(void* p) const {
    if (p) XFree(p);
  }
};

// The keysym a virtual-key code stands for; NoSymbol for codes without a key here.
KeySym KeysymFor(std::uint8_t vk) {
  if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');  // the unshifted letter keys
  if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
  switch (vk) {
    case VK_BACK:
      return XK_BackSpace;
    case VK_RETURN:
      return XK_Return;
    case VK_SHIFT:
      return XK_Shift_L;
    case VK_CONTROL:
      return XK_Control_L;
    case VK_MENU:
      return XK_Alt_L;
    case VK_ESCAPE:
      return XK_Escape;
    case VK_SPACE:
      return XK_space;
    case VK_LEFT:
      return XK_Left;
    case VK_UP:
      return XK_Up;
    case VK_RIGHT:
      return XK_Right;
    case VK_DOWN:
      return XK_Down;
    case VK_SNAPSHOT:
      return XK_Print;
    case VK_DELETE:
      return XK_Delete;
    case VK_LWIN:
      return XK_Super_L;
    case VK_SEPARATOR:
      return XK_KP_Separator;
    case VK_SUBTRACT:
      return XK_KP_Subtract;
    case VK_DECIMAL:
      return XK_KP_Decimal;
    case VK_DIVIDE:
      return XK_KP_Divide;
    case VK_RCONTROL:
      return XK_Control_R;
    default:
      return NoSymbol;
  }
}

// The keysym of a character: Latin-1 keysyms are their code points, the rest of
// Unicode has keysyms of its own.
KeySym KeysymForChar(char32_t c) {
  if (c <= 0xFF) return static_cast<KeySym>(c);
  return static_cast<KeySym>(0x1000000 + c);
}

// How long a borrowed keycode stays bound after its last event before it may be given
// back or given to another character: a client reading its queue translates a key by
// the keymap it holds when it gets to the event, and a new binding must not overtake
// the events still in flight. A client on a busy machine lags well behind the server
// (50 ms lost the last characters of a text with two tests per core), so this is
// generous: it is paid once per text that borrows.
constexpr std::chrono::milliseconds kSettleBeforeUnbind{300};

// How long a released button may still show as held before the next event goes out
// anyway: only a button that someone holds down by hand stays held this long.
constexpr std::chrono::milliseconds kReleaseTimeout{250};
// How often the pointer's buttons are looked at meanwhile.
constexpr std::chrono::microseconds kReleasePoll{200};

// The buttons that the server has processed as held: XQueryPointer reports the state
// of the pointer as its events have been processed, not as they were sent.
unsigned ButtonsHeld(Display* d) {
  Window root = None, child = None;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned mask = 0;
  XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rootX, &rootY, &x, &y, &mask);
  return mask & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask);
}

}  // namespace

struct X11Input::Impl {
  explicit Impl(Display* display) : d(display) {}

  Display* d;
  // The core keymap, read on the first key and kept in step with our own changes.
  std::unique_ptr<KeySym, XFreeDeleter> map;
  int minKeycode = 0;
  int maxKeycode = 0;
  int perKeycode = 0;
  // Per virtual-key code: the keycode to send (0: none), and whether it was looked up.
  std::array<KeyCode, 256> keycodes{};
  std::array<bool, 256> resolved{};
  // Per virtual-key code: every keycode whose first level is its keysym, for the key state.
  std::array<std::vector<KeyCode>, 256> carrying;
  std::array<bool, 256> carryingResolved{};
  std::vector<KeyCode> bound;     // spare keycodes we gave a keysym to; emptied again on destruction
  std::vector<KeyCode> borrowed;  // spare keycodes typed text holds; given back after the text

  KeySym& At(int keycode, int level) const { return map.get()[(keycode - minKeycode) * perKeycode + level]; }

  bool LoadMap() {
    if (map) return true;
    XDisplayKeycodes(d, &minKeycode, &maxKeycode);
    map.reset(XGetKeyboardMapping(d, static_cast<KeyCode>(minKeycode), maxKeycode - minKeycode + 1, &perKeycode));
    return map && perKeycode > 0;
  }

  // A key gives the keysym as meant when it is on its first level and neither Shift
  // nor NumLock can turn it into another keypad keysym (the keypad's second level).
  bool GivesPlainly(int keycode, KeySym sym) const {
    if (At(keycode, 0) != sym) return false;
    if (perKeycode < 2) return true;
    const KeySym second = At(keycode, 1);
    return second == NoSymbol || second == sym || !IsKeypadKey(second);
  }

  KeyCode FindPlain(KeySym sym) const {
    for (int k = minKeycode; k <= maxKeycode; ++k)
      if (GivesPlainly(k, sym) && !Borrowed(k)) return static_cast<KeyCode>(k);
    return 0;
  }

  // Gives the keysym to a keycode that has no symbols at all, on every level, and waits
  // until the server has it, so that the next fake event already uses it. Taken from
  // the top of the range, where keymaps leave most gaps.
  KeyCode BindSpare(KeySym sym) {
    if (const KeyCode k = BindEmpty(sym)) {
      bound.push_back(k);
      // Key-state lists read before this binding must see the new key as well.
      for (std::size_t vk = 0; vk < carrying.size(); ++vk)
        if (carryingResolved[vk] && KeysymFor(static_cast<std::uint8_t>(vk)) == sym) carrying[vk].push_back(k);
      return k;
    }
    return 0;
  }

  // Gives the keysym to the highest keycode that has no symbols on any level, and waits
  // until the server has it; 0 when none is free.
  KeyCode BindEmpty(KeySym sym) {
    for (int k = maxKeycode; k >= minKeycode; --k) {
      bool empty = true;
      for (int level = 0; level < perKeycode && empty; ++level) empty = At(k, level) == NoSymbol;
      if (!empty) continue;
      std::vector<KeySym> syms(static_cast<std::size_t>(perKeycode), sym);
      XChangeKeyboardMapping(d, k, perKeycode, syms.data(), 1);
      XSync(d, False);
      std::fill_n(&At(k, 0), perKeycode, sym);
      return static_cast<KeyCode>(k);
    }
    return 0;
  }

  bool Borrowed(int keycode) const { return std::find(borrowed.begin(), borrowed.end(), keycode) != borrowed.end(); }

  // A key of the layout that gives the keysym on its first level (shift false) or its
  // second (shift true). Keypad keys are left alone: NumLock decides what they give.
  KeyCode FindOnLayout(KeySym sym, bool& shift) const {
    if (perKeycode < 1) return 0;
    for (int level = 0; level < std::min(perKeycode, 2); ++level) {
      for (int k = minKeycode; k <= maxKeycode; ++k) {
        if (At(k, level) != sym || Borrowed(k) || IsKeypadKey(At(k, 0))) continue;
        if (perKeycode > 1 && IsKeypadKey(At(k, 1))) continue;
        shift = level == 1;
        return static_cast<KeyCode>(k);
      }
    }
    return 0;
  }

  void GiveBackBorrowed() {
    if (borrowed.empty()) return;
    XSync(d, False);
    std::this_thread::sleep_for(kSettleBeforeUnbind);
    std::vector<KeySym> none(static_cast<std::size_t>(perKeycode), NoSymbol);
    for (KeyCode k : borrowed) {
      XChangeKeyboardMapping(d, k, perKeycode, none.data(), 1);
      std::fill_n(&At(k, 0), perKeycode, NoSymbol);
    }
    XSync(d, False);
    borrowed.clear();
  }

  // The keycode that types the keysym, and whether Shift goes with it: a key of the
  // layout, one borrowed earlier in this text, or a newly borrowed spare one. When no
  // spare is left the text's borrowed keycodes are given back and used again.
  KeyCode KeycodeForText(KeySym sym, bool& shift) {
    shift = false;
    if (!LoadMap()) return 0;
    if (const KeyCode k = FindOnLayout(sym, shift)) return k;
    for (KeyCode k : borrowed)
      if (At(k, 0) == sym) return k;
    KeyCode k = BindEmpty(sym);
    if (!k && !borrowed.empty()) {
      GiveBackBorrowed();
      k = BindEmpty(sym);
    }
    if (k) borrowed.push_back(k);
    return k;
  }

  // The keycode to send for a virtual-key code, binding a spare one when needed; 0 when
  // the code has no key or no keycode is free. Looked up once per code.
  KeyCode KeycodeFor(std::uint8_t vk) {
    if (resolved[vk]) return keycodes[vk];
    resolved[vk] = true;
    const KeySym sym = KeysymFor(vk);
    if (sym == NoSymbol || !LoadMap()) return 0;
    KeyCode keycode = FindPlain(sym);
    if (!keycode) keycode = BindSpare(sym);
    keycodes[vk] = keycode;
    return keycode;
  }

  // Every keycode whose first level is the code's keysym (a spare one we bound for it
  // included): the key is down when any of them is. Looked up once per code.
  const std::vector<KeyCode>& KeycodesCarrying(std::uint8_t vk) {
    std::vector<KeyCode>& out = carrying[vk];
    if (carryingResolved[vk]) return out;
    carryingResolved[vk] = true;
    const KeySym sym = KeysymFor(vk);
    if (sym == NoSymbol || !LoadMap()) return out;
    for (int k = minKeycode; k <= maxKeycode; ++k)
      if (At(k, 0) == sym && !Borrowed(k)) out.push_back(static_cast<KeyCode>(k));
    return out;
  }

  void Unbind() {
    if (bound.empty()) return;
    std::vector<KeySym> none(static_cast<std::size_t>(perKeycode), NoSymbol);
    for (KeyCode k : bound) XChangeKeyboardMapping(d, k, perKeycode, none.data(), 1);
    XSync(d, False);
    bound.clear();
  }
};

X11Input::X11Input(Display* display) : impl_(new Impl(display)) {}

X11Input::~X11Input() {
  impl_->GiveBackBorrowed();
  impl_->Unbind();
  delete impl_;
}

int X11Input::ScreenWidth() const { return DisplayWidth(impl_->d, DefaultScreen(impl_->d)); }

int X11Input::ScreenHeight() const { return DisplayHeight(impl_->d, DefaultScreen(impl_->d)); }

void X11Input::Mouse(std::uint32_t flags, std::uint32_t dx, std::uint32_t dy) {
  Display* d = impl_->d;
  if (flags & MOUSE_MOVE) {
    if (flags & MOUSE_ABSOLUTE) {
      XTestFakeMotionEvent(d, DefaultScreen(d), PixelFromNormalised(dx, ScreenWidth()),
                           PixelFromNormalised(dy, ScreenHeight()), CurrentTime);
    } else {
      // Relative moves carry signed pixel counts in the unsigned fields.
      XTestFakeRelativeMotionEvent(d, static_cast<int>(static_cast<std::int32_t>(dx)),
                                   static_cast<int>(static_cast<std::int32_t>(dy)), CurrentTime);
    }
  }
  if (flags & MOUSE_LEFTDOWN) XTestFakeButtonEvent(d, Button1, True, CurrentTime);
  if (flags & MOUSE_LEFTUP) XTestFakeButtonEvent(d, Button1, False, CurrentTime);
  if (flags & MOUSE_RIGHTDOWN) XTestFakeButtonEvent(d, Button3, True, CurrentTime);
  if (flags & MOUSE_RIGHTUP) XTestFakeButtonEvent(d, Button3, False, CurrentTime);
  // Synced rather than flushed: when this returns the server has taken the event, so
  // the pointer position or button state is what any other client reads next.
  XSync(d, False);
  // A window manager that focuses on click grabs the press synchronously: the pointer
  // is frozen, and every later event of it waits in the server's queue until the
  // manager has focused the window and replayed the press to it. Events sent on
  // meanwhile pile up behind the press, and the manager, handed a burst, loses or
  // misplaces clicks. While frozen, the release just sent is not processed, so the
  // server still reports its button as held; once it reads as released, the press has
  // reached the window and the release too. Without a window manager it reads as
  // released at once.
  const unsigned released = (flags & MOUSE_LEFTUP ? Button1Mask : 0u) | (flags & MOUSE_RIGHTUP ? Button3Mask : 0u);
  if (released) {
    const auto deadline = std::chrono::steady_clock::now() + kReleaseTimeout;
    while ((ButtonsHeld(d) & released) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(kReleasePoll);
  }
}

void X11Input::Key(std::uint8_t vk, bool up) {
  const KeyCode keycode = impl_->KeycodeFor(vk);
  if (!keycode) return;
  XTestFakeKeyEvent(impl_->d, keycode, up ? False : True, CurrentTime);
  XSync(impl_->d, False);
}

void X11Input::Char(char32_t c) {
  const KeySym sym = KeysymForChar(c);
  bool shift = false;
  const KeyCode keycode = impl_->KeycodeForText(sym, shift);
  if (!keycode) return;
  const KeyCode shiftKey = shift ? impl_->KeycodeFor(VK_SHIFT) : KeyCode{0};
  if (shift && !shiftKey) return;
  Display* d = impl_->d;
  if (shiftKey) XTestFakeKeyEvent(d, shiftKey, True, CurrentTime);
  XTestFakeKeyEvent(d, keycode, True, CurrentTime);
  XTestFakeKeyEvent(d, keycode, False, CurrentTime);
  if (shiftKey) XTestFakeKeyEvent(d, shiftKey, False, CurrentTime);
  XSync(d, False);
}

void X11Input::EndText() { impl_->GiveBackBorrowed(); }

bool X11Input::IsKeyDown(std::uint8_t vk) {
  const std::vector<KeyCode>& keycodes = impl_->KeycodesCarrying(vk);
  if (keycodes.empty()) return false;
  char keys[32] = {};
  XQueryKeymap(impl_->d, keys);
  return std::any_of(keycodes.begin(), keycodes.end(), [&](KeyCode k) { return (keys[k / 8] >> (k % 8)) & 1; });
}

}  // namespace desktop::x11
