#include "plotwick/StepDialogController.h"

#include "plotwick/Resources.h"

namespace plotwick {
namespace {

using Field = StepDialogField;
using C = StepDialogControls;

constexpr Field TextField(int id, std::string C::*member) {
  return {.kind = Field::Kind::Text, .ids = {id, 0, 0}, .text = member};
}
constexpr Field ListField(int id, int C::*member) {
  return {.kind = Field::Kind::List, .ids = {id, 0, 0}, .selection = member};
}
constexpr Field RadioField(std::array<int, 3> ids, std::array<bool, 3> C::*member) {
  return {.kind = Field::Kind::Radios, .ids = ids, .states = member};
}

template <std::size_t N>
std::vector<std::string> Entries(const std::array<const char*, N>& texts) {
  return std::vector<std::string>(texts.begin(), texts.end());
}

}  // namespace

const std::array<StepDialogField, 17> kStepDialogFields = {
    TextField(IDC_MEMO, &C::memo),
    Field{.kind = Field::Kind::List,
          .ids = {IDC_COPY_LIST, 0, 0},
          .selection = &C::copySelection,
          .entries = &C::copyEntries},
    RadioField({IDC_EVENT_MOUSE, IDC_EVENT_KEYTEXT, IDC_EVENT_SPECIAL}, &C::eventKind),
    ListField(IDC_MOUSE_ACTION, &C::mouseAction),
    RadioField({IDC_LOC_POSITION, IDC_LOC_IMAGE, IDC_LOC_TITLE}, &C::locationMode),
    TextField(IDC_POS_X, &C::posX),
    TextField(IDC_POS_Y, &C::posY),
    TextField(IDC_EVENT_IMAGE, &C::eventImage),
    TextField(IDC_EVENT_TITLE, &C::eventTitle),
    TextField(IDC_KEY_TEXT, &C::keyText),
    ListField(IDC_SPECIAL_KEY, &C::specialKey),
    TextField(IDC_WAIT1, &C::wait1),
    RadioField({IDC_CHECK_NONE, IDC_CHECK_IMAGE, IDC_CHECK_TITLE}, &C::checkKind),
    TextField(IDC_CHECK_IMAGE_TEXT, &C::checkImage),
    TextField(IDC_CHECK_TITLE_TEXT, &C::checkTitle),
    ListField(IDC_CHECK_SHOWN, &C::checkShown),
    TextField(IDC_WAIT2, &C::wait2),
};

void StepDialogController::FillFixedLists() {
  view_.SetEntries(IDC_MOUSE_ACTION, Entries(kMouseActionTexts));
  view_.SetEntries(IDC_SPECIAL_KEY, Entries(kSpecialKeyTexts));
  view_.SetEntries(IDC_CHECK_SHOWN, Entries(kCheckShownTexts));
}

StepDialogControls StepDialogController::ReadControls() const {
  StepDialogControls c;
  for (const Field& field : kStepDialogFields) {
    switch (field.kind) {
      case Field::Kind::Text:
        c.*field.text = view_.Text(field.ids[0]);
        break;
      case Field::Kind::List:
        if (field.entries) c.*field.entries = view_.Entries(field.ids[0]);
        c.*field.selection = view_.Selection(field.ids[0]);
        break;
      case Field::Kind::Radios:
        c.*field.states = view_.RadioStates(field.ids);
        break;
    }
  }
  return c;
}

void StepDialogController::WriteControls(const StepDialogControls& c) {
  for (const Field& field : kStepDialogFields) {
    switch (field.kind) {
      case Field::Kind::Text:
        view_.SetText(field.ids[0], c.*field.text);
        break;
      case Field::Kind::List:
        // Refilling a list loses its selection and scroll position: only when it changed.
        if (field.entries && view_.Entries(field.ids[0]) != c.*field.entries)
          view_.SetEntries(field.ids[0], c.*field.entries);
        view_.Select(field.ids[0], c.*field.selection);
        break;
      case Field::Kind::Radios:
        view_.SetRadioStates(field.ids, c.*field.states);
        break;
    }
  }
}

void StepDialogController::OnInitDialog(const StepList* steps, int editIndex) {
  StepDialogControls controls;
  InitStepDialog(controls, steps, editIndex);
  WriteControls(controls);
}

void StepDialogController::OnCopyFrom(const StepList* steps) {
  StepDialogControls controls = ReadControls();
  CopyStepToControls(controls, steps);
  WriteControls(controls);
}

void StepDialogController::OnOk(TestStep& step) {
  step = StepFromControls(ReadControls(), [this](std::u16string_view text) { return view_.UpperCase(text); });
  view_.EndDialog(IDOK);
}

void StepDialogController::OnCancel() { view_.EndDialog(IDCANCEL); }

}  // namespace plotwick
