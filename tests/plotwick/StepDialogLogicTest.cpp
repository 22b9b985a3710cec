// The step dialog's logic over plain control values: what opening, copying and OK do.
#include <gtest/gtest.h>

#include "plotwick/StepDialogLogic.h"
#include "sjis/Cp932Literals.h"
#include "sjis/Sjis.h"

namespace plotwick {
namespace {

// A platform's upper-casing as far as these tests need it: the full-width Latin, Greek
// and Cyrillic small letters.
std::u16string UpperLetters(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) {
    const bool fullWidth = c >= u'\uFF41' && c <= u'\uFF5A';
    const bool greek = c >= u'\u03B1' && c <= u'\u03C9' && c != u'\u03C2';
    const bool cyrillic = c >= u'\u0430' && c <= u'\u044F';
    if (fullWidth) c = static_cast<char16_t>(c - 0x20);
    if (greek || cyrillic) c = static_cast<char16_t>(c - 0x20);
    if (c == u'\u0451') c = u'\u0401';
  }
  return out;
}

TestStep StepFromControls(const StepDialogControls& controls) {
  return plotwick::StepFromControls(controls, UpperLetters);
}

// Eleven steps, each different in every field its kind uses.
StepList ElevenSteps() {
  StepList steps;
  for (int n = 0; n < 11; ++n) {
    TestStep step;
    step.memo = "手順 " + std::to_string(n);
    step.eventKind = static_cast<EventKind>(n % 3);
    step.mouseAction = static_cast<MouseAction>(n % kMouseActionCount);
    step.locationMode = static_cast<LocationMode>((n / 3) % 3);
    step.posX = 10 * n;
    step.posY = 10 * n + 1;
    step.eventText = step.eventKind == EventKind::KeyText ? "abc ａｂｃ " + std::to_string(n) : std::to_string(n);
    step.specialKey = n;
    step.wait1 = 100 + n;
    step.checkKind = static_cast<CheckKind>((n + 1) % 3);
    step.checkShown = n % 2;
    step.checkText = step.checkKind == CheckKind::None ? "" : "確認" + std::to_string(n);
    step.wait2 = 200 + n;
    steps.Append(step);
  }
  return steps;
}

TEST(StepDialogLogic, OpeningForANewStepShowsTheDefaultsAndOkGivesTheDefaultStep) {
  const StepList steps = ElevenSteps();
  StepDialogControls controls;
  controls.memo = "left over";
  InitStepDialog(controls, &steps, -1);
  EXPECT_EQ(controls.copyEntries.size(), 11u);
  EXPECT_EQ(controls.copyEntries[10], "10");
  EXPECT_EQ(controls.copySelection, -1);
  EXPECT_EQ(controls.eventKind, (std::array<bool, 3>{true, false, false}));
  EXPECT_EQ(controls.locationMode, (std::array<bool, 3>{true, false, false}));
  EXPECT_EQ(controls.checkKind, (std::array<bool, 3>{true, false, false}));
  EXPECT_EQ(controls.posX + controls.posY + controls.wait1 + controls.wait2, "0000");
  EXPECT_EQ(controls.mouseAction, 0);
  EXPECT_EQ(controls.checkShown, 0);
  // The key list opens with a key chosen, so OK on a special-key step always has one.
  EXPECT_EQ(controls.specialKey, 0);
  EXPECT_EQ(controls.memo + controls.eventImage + controls.eventTitle + controls.keyText + controls.checkImage +
                controls.checkTitle,
            "");
  EXPECT_EQ(StepFromControls(controls), TestStep{});
}

TEST(StepDialogLogic, WithoutStepsTheCopyListIsEmpty) {
  StepDialogControls controls;
  InitStepDialog(controls, nullptr, -1);
  EXPECT_TRUE(controls.copyEntries.empty());
  const StepDialogControls before = controls;
  CopyStepToControls(controls, nullptr);
  EXPECT_EQ(controls, before);
}

// What OK stores for a step of ElevenSteps shown unchanged: the step itself, in every
// field its kind uses, with a typed text in upper case (the upper-casing has its own tests).
TestStep AsStoredUnchanged(TestStep step) {
  if (step.eventKind == EventKind::KeyText)
    step.eventText = "ABC ＡＢＣ " + step.eventText.substr(std::string("abc ａｂｃ ").size());
  return step;
}

TEST(StepDialogLogic, EditingShowsTheStepAndOkUnchangedStoresItForEveryStep) {
  const StepList steps = ElevenSteps();
  for (int n = 0; n < 11; ++n) {
    StepDialogControls controls;
    InitStepDialog(controls, &steps, n);
    EXPECT_EQ(controls.copySelection, n);
    const TestStep& step = steps.At(static_cast<std::size_t>(n));
    EXPECT_EQ(controls.posX, std::to_string(step.posX)) << n;
    EXPECT_EQ(controls.wait2, std::to_string(step.wait2)) << n;
    EXPECT_EQ(controls.memo, step.memo) << n;
    EXPECT_EQ(controls.specialKey, step.specialKey) << n;
    EXPECT_EQ(StepFromControls(controls), AsStoredUnchanged(step)) << n;
  }
}

TEST(StepDialogLogic, EditingStepThreeFillsTheFieldOfItsKind) {
  StepList steps;
  for (int n = 0; n < 3; ++n) steps.Append(TestStep{});
  TestStep title;
  title.locationMode = LocationMode::TitleMatch;
  title.eventText = "メモ帳";
  title.checkKind = CheckKind::Image;
  title.checkShown = 1;
  title.checkText = "5";
  steps.Append(title);
  StepDialogControls controls;
  InitStepDialog(controls, &steps, 3);
  EXPECT_EQ(controls.copySelection, 3);
  EXPECT_EQ(controls.eventTitle, "メモ帳");
  EXPECT_EQ(controls.eventImage, "");
  EXPECT_EQ(controls.keyText, "");
  EXPECT_EQ(controls.locationMode, (std::array<bool, 3>{false, false, true}));
  EXPECT_EQ(controls.checkImage, "5");
  EXPECT_EQ(controls.checkKind, (std::array<bool, 3>{false, true, false}));
  EXPECT_EQ(controls.checkShown, 1);
  EXPECT_EQ(StepFromControls(controls), title);
}

TEST(StepDialogLogic, CopyingFromEntryTenCopiesStepTen) {
  const StepList steps = ElevenSteps();
  StepDialogControls controls;
  InitStepDialog(controls, &steps, 2);
  EXPECT_EQ(StepFromControls(controls), AsStoredUnchanged(steps.At(2)));
  controls.copySelection = FindEntryWithPrefix(controls.copyEntries, "10");
  ASSERT_EQ(controls.copySelection, 10);
  CopyStepToControls(controls, &steps);
  EXPECT_EQ(controls.memo, steps.At(10).memo);
  EXPECT_EQ(StepFromControls(controls), AsStoredUnchanged(steps.At(10)));
}

TEST(StepDialogLogic, CopyingKeepsTheTextFieldsTheStepDoesNotName) {
  StepList steps;
  TestStep text;
  text.eventKind = EventKind::KeyText;
  text.eventText = "typed";
  steps.Append(text);
  StepDialogControls controls;
  InitStepDialog(controls, &steps, -1);
  controls.eventImage = "7";
  controls.eventTitle = "title";
  controls.checkTitle = "kept";
  controls.copySelection = 0;
  CopyStepToControls(controls, &steps);
  EXPECT_EQ(controls.keyText, "typed");
  EXPECT_EQ(controls.eventImage, "7");
  EXPECT_EQ(controls.eventTitle, "title");
  EXPECT_EQ(controls.checkTitle, "kept");
  EXPECT_EQ(controls.checkImage, "");
}

TEST(StepDialogLogic, CopyingWithoutASelectionInsideTheStepsDoesNothing) {
  const StepList steps = ElevenSteps();
  for (int selection : {-1, 11}) {
    StepDialogControls controls;
    InitStepDialog(controls, &steps, -1);
    controls.copySelection = selection;
    const StepDialogControls before = controls;
    CopyStepToControls(controls, &steps);
    EXPECT_EQ(controls, before) << selection;
  }
}

TEST(StepDialogLogic, AKeyOutsideTheListShowsTheFirstKey) {
  StepList steps;
  TestStep special;
  special.eventKind = EventKind::SpecialKey;
  special.specialKey = 12;
  steps.Append(special);
  StepDialogControls controls;
  InitStepDialog(controls, &steps, 0);
  EXPECT_EQ(controls.specialKey, 0);
  EXPECT_EQ(StepFromControls(controls).specialKey, 0);
}

TEST(StepDialogLogic, OkReadsTheControlsOfTheChosenKinds) {
  StepDialogControls controls;
  InitStepDialog(controls, nullptr, -1);
  controls.eventKind = {false, true, false};
  controls.keyText = "abc ａｚ あ";
  controls.posX = "12";
  controls.posY = "34";
  controls.checkKind = {false, false, true};
  controls.checkTitle = "";
  controls.checkImage = "9";
  const TestStep step = StepFromControls(controls);
  EXPECT_EQ(step.eventKind, EventKind::KeyText);
  EXPECT_EQ(step.eventText, "ABC ＡＺ あ");
  // The place fields are still read when the step no longer uses them.
  EXPECT_EQ(step.posX, 12);
  EXPECT_EQ(step.posY, 34);
  EXPECT_EQ(step.checkKind, CheckKind::Title);
  EXPECT_EQ(step.checkText, "");

  // A special-key step stores the place text too, from the title field or the image field.
  controls.eventKind = {false, false, true};
  controls.locationMode = {false, false, true};
  controls.eventTitle = "窓";
  controls.specialKey = 7;
  EXPECT_EQ(StepFromControls(controls).eventText, "窓");
  EXPECT_EQ(StepFromControls(controls).specialKey, 7);
  controls.locationMode = {false, true, false};
  controls.eventImage = "3";
  EXPECT_EQ(StepFromControls(controls).eventText, "3");
  // With no button of a group on, the last choice is meant.
  controls.eventKind = {false, false, false};
  EXPECT_EQ(StepFromControls(controls).eventKind, EventKind::SpecialKey);
}

TEST(StepDialogLogic, TypedTextsAreUpperCasedCharacterByCharacter) {
  struct Case {
    const char* typed;
    const char* stored;
  };
  const Case cases[] = {
      // α ж into Α Ж: the bytes themselves, so that the conversions are checked too.
      {"\x83\xBF\x84\x77", "\x83\x9F\x84\x47"},
      {"az ａｚ αω жёя", "AZ ＡＺ ΑΩ ЖЁЯ"},
      // Half-width katakana are single bytes and no letters; 0xB1 is no lead byte.
      {"ｱｲｳ ｶﾞa", "ｱｲｳ ｶﾞA"},
      // A lead byte without its trail byte stands alone and keeps its byte.
      {"a\x82", "A\x82"},
      {"\x82 b", "\x82 B"},
      // 纊 has two codes; a character the platform keeps keeps its code.
      {"\xED\x40\xFA\x5C", "\xED\x40\xFA\x5C"},
  };
  for (const Case& c : cases) EXPECT_EQ(UpperCaseKeyText(c.typed, UpperLetters), c.stored) << c.typed;
}

TEST(StepDialogLogic, ACharacterWhoseUpperCaseCp932LacksStaysAsItIs) {
  // Each double-byte character reaches the mapping alone, so one that cannot be stored
  // leaves its neighbours upper-cased.
  std::vector<std::u16string> asked;
  const UpperCaseMapping upper = [&asked](std::u16string_view text) {
    asked.emplace_back(text);
    if (text == u"\u3042") return std::u16string(u"\u00C9");        // あ into É, which CP932 lacks
    if (text == u"\u3044") return std::u16string(u"\u00C9\u30A4");  // い into a text, half of it missing
    if (text == u"\u3046") return std::u16string(u"\uFF35");        // う into Ｕ
    return UpperLetters(text);
  };
  EXPECT_EQ(UpperCaseKeyText("αあいうa", upper), "ΑあいＵA");
  EXPECT_EQ(asked, (std::vector<std::u16string>{u"\u03B1", u"\u3042", u"\u3044", u"\u3046"}));
  // Nothing at all, as from a mapping that failed, is no upper-case form either.
  EXPECT_EQ(UpperCaseKeyText("ж", [](std::u16string_view) { return std::u16string(); }), "ж");
}

TEST(StepDialogLogic, NumbersAreTheLeadingDecimalNumberOfTheField) {
  struct Case {
    const char* text;
    std::int32_t value;
  };
  for (const Case& c :
       {Case{"", 0}, Case{"0500", 500}, Case{"12ab", 12}, Case{"ab12", 0}, Case{" 7", 7}, Case{"-3", -3},
        Case{"2147483647", 2147483647}, Case{"99999999999", 2147483647}, Case{"-99999999999", -2147483647 - 1}}) {
    EXPECT_EQ(LeadingNumber(c.text), c.value) << c.text;
  }
}

TEST(StepDialogLogic, TheCopyListIsSearchedByPrefixFromTheStart) {
  const std::vector<std::string> entries = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"};
  EXPECT_EQ(FindEntryWithPrefix(entries, "1"), 1);
  EXPECT_EQ(FindEntryWithPrefix(entries, "11"), 11);
  EXPECT_EQ(FindEntryWithPrefix(entries, "12"), -1);
  EXPECT_EQ(FindEntryWithPrefix({"Ab", "aB"}, "ab"), 0);
}

}  // namespace
}  // namespace plotwick
