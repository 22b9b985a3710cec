// The step dialog's logic: what its controls show when it opens, when a step is
// copied into them, and which step OK makes of them. The dialog window only moves
// values between its widgets and StepDialogControls.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "plotwick/TestStep.h"

namespace plotwick {

// The values of the step dialog's controls. Texts are CP932; a list's selection is
// its position, -1 for none; radio groups in the order of their field values.
struct StepDialogControls {
  std::string memo;                      // 1023
  std::vector<std::string> copyEntries;  // 1002: the step numbers offered for copying
  int copySelection = -1;                // 1002
  std::array<bool, 3> eventKind{};  // 1013 マウス操作, 1012 キーボード入力, 1024 キーボード特殊入力
  int mouseAction = -1;             // 1011
  std::array<bool, 3> locationMode{};  // 1006 位置, 1007 画像一致, 1009 タイトル一致
  std::string posX;                    // 1003
  std::string posY;                    // 1004
  std::string eventImage;              // 1005
  std::string eventTitle;              // 1010
  std::string keyText;                 // 1008
  int specialKey = -1;                 // 1025
  std::string wait1;                   // 1021
  std::array<bool, 3> checkKind{};     // 1019 なし, 1016 画像一致, 1017 タイトル一致
  std::string checkImage;              // 1015
  std::string checkTitle;              // 1018
  int checkShown = -1;                 // 1020
  std::string wait2;                   // 1022

  bool operator==(const StepDialogControls&) const = default;
};

// The controls as the dialog opens over steps (nullptr: none to copy from), showing
// step editIndex when it is not -1. The special-key list opens with its first key
// chosen, so that OK always finds a key for a special-key step.
void InitStepDialog(StepDialogControls& controls, const StepList* steps, int editIndex);

// Shows the values of the step selected in the copy list. Does nothing without
// steps or a selection inside them; fields that a step does not name keep their text.
void CopyStepToControls(StepDialogControls& controls, const StepList* steps);

// The platform's upper-case form of a text, over its UTF-16 form.
using UpperCaseMapping = std::function<std::u16string(std::u16string_view)>;

// A typed text as OK stores it: a to z upper-cased, and each double-byte character
// replaced by its upper-case form under the platform's mapping when CP932 holds that
// form. Every other character keeps its bytes, half-width katakana among them.
std::string UpperCaseKeyText(std::string_view cp932, const UpperCaseMapping& upper);

// The step that OK stores; a typed text upper-cased as UpperCaseKeyText does.
TestStep StepFromControls(const StepDialogControls& controls, const UpperCaseMapping& upper);

// The leading decimal number of a text as the dialog reads it: 0 without one, held
// to the int32 range.
std::int32_t LeadingNumber(const std::string& text);

// The first entry that begins with text, ignoring the case of a to z; -1 if none.
int FindEntryWithPrefix(const std::vector<std::string>& entries, const std::string& text);

}  // namespace plotwick
