#include "plotwick/StepDialogLogic.h"

#include <cctype>
#include <cstdint>
#include <limits>

#include "sjis/Sjis.h"

namespace plotwick {
namespace {

// A list that is given a position outside its entries shows no selection.
int ListPosition(int value, int count) { return value >= 0 && value < count ? value : -1; }

template <std::size_t N>
std::array<bool, N> RadioStates(int value) {
  std::array<bool, N> states{};
  for (std::size_t i = 0; i < N; ++i) states[i] = static_cast<int>(i) == value;
  return states;
}

// The first button of a group that is on decides; when neither of the first two is,
// the last one is meant.
int RadioValue(const std::array<bool, 3>& states) {
  if (states[0]) return 0;
  if (states[1]) return 1;
  return 2;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// One double-byte character upper-cased by the platform. A character the mapping keeps
// keeps its bytes (CP932 has more than one code for some characters); a form that does
// not come back unchanged from CP932 cannot be stored, so the character stays as it is.
std::string UpperDoubleByte(std::string_view character, const UpperCaseMapping& upper) {
  const std::u16string wide = sjis::ToUtf16(character);
  const std::u16string upperWide = upper(wide);
  if (upperWide.empty() || upperWide == wide) return std::string(character);
  std::string upperCp932 = sjis::FromUtf16(upperWide);
  if (sjis::ToUtf16(upperCp932) != upperWide) return std::string(character);
  return upperCp932;
}

}  // namespace

std::string UpperCaseKeyText(std::string_view cp932, const UpperCaseMapping& upper) {
  std::string out;
  out.reserve(cp932.size());
  for (std::size_t pos = 0; pos < cp932.size();) {
    const std::size_t length = sjis::CharLength(cp932, pos);
    if (length == 1) {
      const char c = cp932[pos];
      out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    } else {
      out += UpperDoubleByte(cp932.substr(pos, length), upper);
    }
    pos += length;
  }
  return out;
}

std::int32_t LeadingNumber(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > kLimit) value = kLimit;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max()) value = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

int FindEntryWithPrefix(const std::vector<std::string>& entries, const std::string& text) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string& entry = entries[i];
    if (entry.size() < text.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < text.size() && same; ++k) same = LowerAscii(entry[k]) == LowerAscii(text[k]);
    if (same) return static_cast<int>(i);
  }
  return -1;
}

void InitStepDialog(StepDialogControls& controls, const StepList* steps, int editIndex) {
  controls = StepDialogControls{};
  controls.locationMode = RadioStates<3>(0);
  controls.eventKind = RadioStates<3>(0);
  controls.checkKind = RadioStates<3>(0);
  controls.posX = controls.posY = controls.wait1 = controls.wait2 = "0";
  controls.mouseAction = 0;
  controls.checkShown = 0;
  controls.specialKey = 0;
  if (steps) {
    for (std::size_t n = 0; n < steps->Size(); ++n) controls.copyEntries.push_back(std::to_string(n));
  }
  if (editIndex != -1) {
    controls.copySelection = FindEntryWithPrefix(controls.copyEntries, std::to_string(editIndex));
    CopyStepToControls(controls, steps);
  }
}

void CopyStepToControls(StepDialogControls& controls, const StepList* steps) {
  const int n = controls.copySelection;
  if (!steps || n < 0 || static_cast<std::size_t>(n) >= steps->Size()) return;
  const TestStep& step = steps->At(static_cast<std::size_t>(n));
  controls.posX = std::to_string(step.posX);
  controls.posY = std::to_string(step.posY);
  controls.wait1 = std::to_string(step.wait1);
  controls.wait2 = std::to_string(step.wait2);
  controls.memo = step.memo;
  controls.mouseAction = ListPosition(static_cast<int>(step.mouseAction), kMouseActionCount);
  controls.eventKind = RadioStates<3>(static_cast<int>(step.eventKind));
  controls.locationMode = RadioStates<3>(static_cast<int>(step.locationMode));
  controls.checkKind = RadioStates<3>(static_cast<int>(step.checkKind));
  if (step.eventKind == EventKind::KeyText) {
    controls.keyText = step.eventText;
  } else if (step.locationMode == LocationMode::TitleMatch) {
    controls.eventTitle = step.eventText;
  } else {
    controls.eventImage = step.eventText;
  }
  if (step.checkKind == CheckKind::Title) {
    controls.checkTitle = step.checkText;
  } else {
    controls.checkImage = step.checkText;
  }
  controls.checkShown = ListPosition(step.checkShown, 2);
  // The special-key list always holds a choice; a key outside the list shows the first.
  const int key = ListPosition(step.specialKey, kSpecialKeyCount);
  controls.specialKey = key < 0 ? 0 : key;
}

TestStep StepFromControls(const StepDialogControls& controls, const UpperCaseMapping& upper) {
  TestStep step;
  step.posX = LeadingNumber(controls.posX);
  step.posY = LeadingNumber(controls.posY);
  step.wait1 = LeadingNumber(controls.wait1);
  step.wait2 = LeadingNumber(controls.wait2);
  step.memo = controls.memo;
  step.mouseAction = static_cast<MouseAction>(controls.mouseAction);
  step.eventKind = static_cast<EventKind>(RadioValue(controls.eventKind));
  step.locationMode = static_cast<LocationMode>(RadioValue(controls.locationMode));
  step.checkKind = static_cast<CheckKind>(RadioValue(controls.checkKind));
  if (step.eventKind == EventKind::KeyText) {
    step.eventText = UpperCaseKeyText(controls.keyText, upper);
  } else if (step.locationMode == LocationMode::TitleMatch) {
    step.eventText = controls.eventTitle;
  } else {
    step.eventText = controls.eventImage;
  }
  step.checkText = step.checkKind == CheckKind::Title ? controls.checkTitle : controls.checkImage;
  step.checkShown = controls.checkShown;
  step.specialKey = controls.specialKey;
  return step;
}

}  // namespace plotwick
