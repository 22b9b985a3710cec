// What the step dialog (dialog 129) does, without widgets: one table of its fields and
// their controls, and the handlers of its buttons. The Qt and Win32 dialogs implement
// StepDialogView and leave everything else to StepDialogController.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "plotwick/StepDialogLogic.h"
#include "plotwick/TestStep.h"

namespace plotwick {

// The controls of the step dialog as the logic reaches them, by control id. All text
// is CP932.
class StepDialogView {
 public:
  virtual ~StepDialogView() = default;

  // An edit box.
  virtual std::string Text(int id) const = 0;
  virtual void SetText(int id, const std::string& text) = 0;

  // A drop-down list: its entries in order and its selected position (-1: none).
  virtual std::vector<std::string> Entries(int id) const = 0;
  virtual void SetEntries(int id, const std::vector<std::string>& entries) = 0;
  virtual int Selection(int id) const = 0;
  virtual void Select(int id, int position) = 0;

  // A group of three radio buttons. Setting may turn every button of the group off.
  virtual std::array<bool, 3> RadioStates(const std::array<int, 3>& ids) const = 0;
  virtual void SetRadioStates(const std::array<int, 3>& ids, const std::array<bool, 3>& states) = 0;

  // The platform's upper-case form of a text (UTF-16), for the typed text OK stores.
  virtual std::u16string UpperCase(std::u16string_view text) const = 0;

  // Closes the dialog with IDOK or IDCANCEL.
  virtual void EndDialog(int result) = 0;
};

// One field of StepDialogControls and the controls that show it. Exactly one of the
// member pointers is set, by kind; a list whose entries change with the steps (the
// copy list) has entries set as well.
struct StepDialogField {
  enum class Kind { Text, List, Radios };
  Kind kind;
  std::array<int, 3> ids;  // a text or a list: ids[0] only
  std::string StepDialogControls::*text = nullptr;
  int StepDialogControls::*selection = nullptr;
  std::vector<std::string> StepDialogControls::*entries = nullptr;
  std::array<bool, 3> StepDialogControls::*states = nullptr;
};

// Every field of StepDialogControls, in the order the dialog sets them.
extern const std::array<StepDialogField, 17> kStepDialogFields;

class StepDialogController {
 public:
  explicit StepDialogController(StepDialogView& view) : view_(view) {}

  // The lists whose entries never change: mouse actions, special keys, shown or not.
  void FillFixedLists();

  // What the controls show: read and set through the field table.
  StepDialogControls ReadControls() const;
  void WriteControls(const StepDialogControls& controls);

  // The dialog opens over steps (nullptr: none to copy from), showing step editIndex
  // unless it is -1.
  void OnInitDialog(const StepList* steps, int editIndex);
  // The copy button: the step selected in the copy list into the controls.
  void OnCopyFrom(const StepList* steps);
  // OK: step becomes what the controls give, and the dialog closes with IDOK.
  void OnOk(TestStep& step);
  void OnCancel();

 private:
  StepDialogView& view_;
};

}  // namespace plotwick
