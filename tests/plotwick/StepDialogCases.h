// Cases that every view of the step dialog must pass, the Qt one and the Win32 one
// alike: control values to write and read back, and typed texts with the form OK
// stores. Texts are given in UTF-8 here and used as CP932: include this header only
// from files compiled with UTF-8 literals.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "plotwick/StepDialogLogic.h"
#include "sjis/Sjis.h"

namespace plotwick {

// Control values as a failed comparison shows them, texts in UTF-8.
inline void PrintTo(const StepDialogControls& c, std::ostream* out) {
  const auto text = [out](const char* name, const std::string& value) {
    *out << name << "=\"" << sjis::ToUtf8(value) << "\" ";
  };
  const auto radios = [out](const char* name, const std::array<bool, 3>& states) {
    *out << name << "=" << states[0] << states[1] << states[2] << " ";
  };
  text("memo", c.memo);
  *out << "copyEntries=" << c.copyEntries.size() << " copySelection=" << c.copySelection << " ";
  radios("eventKind", c.eventKind);
  *out << "mouseAction=" << c.mouseAction << " ";
  radios("locationMode", c.locationMode);
  text("posX", c.posX);
  text("posY", c.posY);
  text("eventImage", c.eventImage);
  text("eventTitle", c.eventTitle);
  text("keyText", c.keyText);
  *out << "specialKey=" << c.specialKey << " ";
  text("wait1", c.wait1);
  radios("checkKind", c.checkKind);
  text("checkImage", c.checkImage);
  text("checkTitle", c.checkTitle);
  *out << "checkShown=" << c.checkShown << " ";
  text("wait2", c.wait2);
}

}  // namespace plotwick

namespace plotwick::test {

// A value in every field, each different from the others and from what the dialog
// opens with, so a field that reaches the wrong control or none shows.
inline StepDialogControls DistinctControlValues() {
  StepDialogControls c;
  c.memo = sjis::FromUtf8("備考 memo");
  c.copyEntries = {"0", "1", "2", "3", "4"};
  c.copySelection = 3;
  c.eventKind = {false, true, false};
  c.mouseAction = 4;
  c.locationMode = {false, false, true};
  c.posX = "101";
  c.posY = "202";
  c.eventImage = "303";
  c.eventTitle = sjis::FromUtf8("メモ帳 - 無題");
  c.keyText = sjis::FromUtf8("abc ｱｲｳ ａｂ");
  c.specialKey = 9;
  c.wait1 = "404";
  c.checkKind = {false, true, false};
  c.checkImage = "505";
  c.checkTitle = sjis::FromUtf8("保存 完了");
  c.checkShown = 1;
  c.wait2 = "606";
  return c;
}

// Every text empty, no list entry selected and every radio button off.
inline StepDialogControls ClearedControlValues() {
  StepDialogControls c;
  c.copyEntries = {"0"};
  return c;
}

struct UpperCaseCase {
  const char* typedUtf8;
  const char* storedUtf8;
};

// What the platform's upper-casing gives for typed texts, once stored as CP932.
inline const std::vector<UpperCaseCase>& UpperCaseCases() {
  static const std::vector<UpperCaseCase> cases = {
      {"azAZ09", "AZAZ09"},
      {"ａｂｚ", "ＡＢＺ"},
      {"αβγω", "ΑΒΓΩ"},
      {"абжёя", "АБЖЁЯ"},
      // Half-width katakana are single bytes above 0x80; kana and kanji have no case.
      {"ｱｲｳｶﾞ", "ｱｲｳｶﾞ"},
      {"ぁあ機ム", "ぁあ機ム"},
      {"open ｱ ｆｉｌｅ δ ж 日本 x1", "OPEN ｱ ＦＩＬＥ Δ Ж 日本 X1"},
  };
  return cases;
}

}  // namespace plotwick::test
