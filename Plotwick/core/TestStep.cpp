#include "plotwick/TestStep.h"

#include <stdexcept>
#include <utility>

namespace plotwick {

const std::array<const char*, kSpecialKeyCount> SpecialKeyNames = {"UP",  "DOWN", "RIGHT", "LEFT", "BS",      "RET",
                                                                   "WIN", "CTRL", "ALT",   "DEL",  "PRT_SCR", "ESC"};

void StepList::ExchangeWithNext(std::size_t n) {
  if (n + 1 >= steps_.size()) throw std::out_of_range("StepList::ExchangeWithNext");
  std::swap(steps_[n], steps_[n + 1]);
}

void StepList::Remove(std::size_t n) {
  if (n >= steps_.size()) throw std::out_of_range("StepList::Remove");
  steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(n));
}

}  // namespace plotwick
