// The step dialog's field table and handlers over a view kept in memory.
#include <gtest/gtest.h>

#include <map>

#include "StepDialogCases.h"
#include "plotwick/Resources.h"
#include "plotwick/StepDialogController.h"

namespace plotwick {
namespace {

// The controls by id, as the dialog would hold them. Upper-casing knows ａ to ｚ only,
// enough to show that OK asks the view.
class MemoryStepDialogView final : public StepDialogView {
 public:
  std::string Text(int id) const override { return Find(texts, id); }
  void SetText(int id, const std::string& text) override { texts[id] = text; }
  std::vector<std::string> Entries(int id) const override { return Find(entries, id); }
  void SetEntries(int id, const std::vector<std::string>& list) override {
    entries[id] = list;
    selections[id] = -1;
  }
  int Selection(int id) const override {
    const auto found = selections.find(id);
    return found == selections.end() ? -1 : found->second;
  }
  void Select(int id, int position) override {
    const int count = static_cast<int>(entries[id].size());
    selections[id] = position >= 0 && position < count ? position : -1;
  }
  std::array<bool, 3> RadioStates(const std::array<int, 3>& ids) const override {
    return {Find(checked, ids[0]), Find(checked, ids[1]), Find(checked, ids[2])};
  }
  void SetRadioStates(const std::array<int, 3>& ids, const std::array<bool, 3>& states) override {
    for (std::size_t i = 0; i < 3; ++i) checked[ids[i]] = states[i];
  }
  std::u16string UpperCase(std::u16string_view text) const override {
    std::u16string out(text);
    for (char16_t& c : out)
      if (c >= u'\uFF41' && c <= u'\uFF5A') c = static_cast<char16_t>(c - 0x20);
    return out;
  }
  void EndDialog(int result) override { ended.push_back(result); }

  std::map<int, std::string> texts;
  std::map<int, std::vector<std::string>> entries;
  std::map<int, int> selections;
  std::map<int, bool> checked;
  std::vector<int> ended;

 private:
  template <typename Map>
  static typename Map::mapped_type Find(const Map& map, int id) {
    const auto found = map.find(id);
    return found == map.end() ? typename Map::mapped_type{} : found->second;
  }
};

// Every control that holds a value (an edit box, a list, a radio button) belongs to
// exactly one field, and nothing else does.
TEST(StepDialogFields, EveryValueControlOfTheTemplateBelongsToExactlyOneField) {
  std::map<int, int> uses;
  for (const StepDialogField& field : kStepDialogFields) {
    const int count = field.kind == StepDialogField::Kind::Radios ? 3 : 1;
    for (int i = 0; i < count; ++i) ++uses[field.ids[static_cast<std::size_t>(i)]];
  }
  std::map<int, int> expected;
  for (const gui::ControlTemplate& control : kStepDialog.controls) {
    const auto kind = control.controlClass;
    if (kind == gui::ControlClass::Edit || kind == gui::ControlClass::ComboBox ||
        kind == gui::ControlClass::RadioButton)
      expected[control.id] = 1;
  }
  EXPECT_EQ(uses, expected);
}

TEST(StepDialogController, EveryFieldRoundTripsThroughTheView) {
  for (const StepDialogControls& values : {test::DistinctControlValues(), test::ClearedControlValues()}) {
    MemoryStepDialogView view;
    StepDialogController controller(view);
    controller.FillFixedLists();
    controller.WriteControls(values);
    EXPECT_EQ(controller.ReadControls(), values);
  }
}

TEST(StepDialogController, TheHandlersShowCopyAndStoreThroughTheView) {
  StepList steps;
  TestStep typed;
  typed.eventKind = EventKind::KeyText;
  typed.eventText = sjis::FromUtf8("ok ａｂ");
  typed.memo = "typed";
  steps.Append(typed);
  TestStep title;
  title.locationMode = LocationMode::TitleMatch;
  title.eventText = "window";
  steps.Append(title);

  MemoryStepDialogView view;
  StepDialogController controller(view);
  controller.FillFixedLists();
  EXPECT_EQ(view.entries[IDC_SPECIAL_KEY].size(), static_cast<std::size_t>(kSpecialKeyCount));
  EXPECT_EQ(view.entries[IDC_CHECK_SHOWN], (std::vector<std::string>{kCheckShownTexts[0], kCheckShownTexts[1]}));
  controller.OnInitDialog(&steps, 0);
  EXPECT_EQ(view.texts[IDC_KEY_TEXT], typed.eventText);
  EXPECT_EQ(view.selections[IDC_COPY_LIST], 0);
  EXPECT_TRUE(view.checked[IDC_EVENT_KEYTEXT]);

  view.selections[IDC_COPY_LIST] = 1;
  controller.OnCopyFrom(&steps);
  EXPECT_EQ(view.texts[IDC_EVENT_TITLE], "window");
  EXPECT_TRUE(view.checked[IDC_LOC_TITLE]);
  EXPECT_TRUE(view.checked[IDC_EVENT_MOUSE]);
  // The typed text that step 1 does not name stays; choosing typing again stores it.
  view.checked[IDC_EVENT_MOUSE] = false;
  view.checked[IDC_EVENT_KEYTEXT] = true;

  TestStep stored;
  controller.OnOk(stored);
  EXPECT_EQ(stored.eventKind, EventKind::KeyText);
  EXPECT_EQ(stored.eventText, sjis::FromUtf8("OK ＡＢ"));
  EXPECT_EQ(stored.locationMode, LocationMode::TitleMatch);
  EXPECT_EQ(view.ended, std::vector<int>{IDOK});

  const TestStep before = stored;
  controller.OnCancel();
  EXPECT_EQ(stored, before);
  EXPECT_EQ(view.ended, (std::vector<int>{IDOK, IDCANCEL}));
}

}  // namespace
}  // namespace plotwick
