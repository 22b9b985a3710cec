#include "desktop/Desktop.h"

#include <algorithm>

namespace desktop {

std::uint32_t NormalisedFromPixel(int pixel, int size) {
  if (size <= 0) return 0;
  pixel = std::clamp(pixel, 0, size - 1);
  return static_cast<std::uint32_t>(pixel) * kNormalisedMax / static_cast<std::uint32_t>(size);
}

int PixelFromNormalised(std::uint32_t normalised, int size) {
  if (size <= 0) return 0;
  const std::uint64_t scaled = std::uint64_t{normalised} * static_cast<std::uint64_t>(size);
  const std::uint64_t pixel = (scaled + kNormalisedMax - 1) / kNormalisedMax;
  return static_cast<int>(std::min<std::uint64_t>(pixel, static_cast<std::uint64_t>(size - 1)));
}

Desktop::~Desktop() = default;

void Desktop::MouseEvent(std::uint32_t flags, std::uint32_t dx, std::uint32_t dy) {
  if (flags & MOUSE_LEFTDOWN) leftHeld_ = true;
  if (flags & MOUSE_LEFTUP) leftHeld_ = false;
  if (flags & MOUSE_RIGHTDOWN) rightHeld_ = true;
  if (flags & MOUSE_RIGHTUP) rightHeld_ = false;
  SendMouse(flags, dx, dy);
}

void Desktop::KeyEvent(std::uint8_t vk, bool up) {
  auto it = std::find(heldKeys_.begin(), heldKeys_.end(), vk);
  if (up) {
    if (it != heldKeys_.end()) heldKeys_.erase(it);
  } else if (it == heldKeys_.end()) {
    heldKeys_.push_back(vk);
  }
  SendKey(vk, up);
}

void Desktop::RequestAbort(int reason) noexcept {
  int none = kNotAborted;
  abort_.compare_exchange_strong(none, reason, std::memory_order_relaxed);
}

namespace {

// Control characters and values that are no Unicode character are no text to type.
bool Typable(char32_t c) {
  return !(c < 0x20 || (c >= 0x7F && c < 0xA0) || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF));
}

}  // namespace

std::size_t Desktop::TypeText(std::u32string_view text) {
  std::size_t sent = 0;
  for (const char32_t c : text) {
    if (AbortReason() != kNotAborted) break;
    if (!Typable(c)) continue;
    SendChar(c);
    ++sent;
  }
  EndText();
  return sent;
}

int Desktop::ReleaseHeld() {
  int sent = 0;
  while (!heldKeys_.empty()) {
    KeyEvent(heldKeys_.back(), true);
    ++sent;
  }
  if (leftHeld_) {
    MouseEvent(MOUSE_LEFTUP, 0, 0);
    ++sent;
  }
  if (rightHeld_) {
    MouseEvent(MOUSE_RIGHTUP, 0, 0);
    ++sent;
  }
  return sent;
}

}  // namespace desktop
