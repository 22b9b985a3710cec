// The step dialog (dialog 129): creates a new step or changes one, and can copy the
// values of any step of the caller's list into its controls. What it does is
// StepDialogController's; this class only reaches its widgets.
#pragma once

#include <QDialog>

#include "gui/DialogBuilder.h"
#include "plotwick/StepDialogController.h"
#include "plotwick/TestStep.h"

class QComboBox;
class QLineEdit;
class QRadioButton;

class CDlgEditDlg : public QDialog, private plotwick::StepDialogView {
 public:
  explicit CDlgEditDlg(QWidget* parent = nullptr);

  // Initialises the controls and runs the dialog; IDOK with m_step filled, or IDCANCEL.
  int DoModal();

  // What the dialog's controls show, and setting them, through the field table.
  plotwick::StepDialogControls ReadControls() const { return controller_.ReadControls(); }
  void WriteControls(const plotwick::StepDialogControls& controls) { controller_.WriteControls(controls); }

  void OnInitDialog() { controller_.OnInitDialog(m_pSteps, m_editIndex); }
  void OnCopyFrom() { controller_.OnCopyFrom(m_pSteps); }
  void OnClickedOk() { controller_.OnOk(m_step); }

  QWidget* Control(int id) const;

  plotwick::TestStep m_step;
  const plotwick::StepList* m_pSteps = nullptr;
  int m_editIndex = -1;

 private:
  std::string Text(int id) const override;
  void SetText(int id, const std::string& text) override;
  std::vector<std::string> Entries(int id) const override;
  void SetEntries(int id, const std::vector<std::string>& entries) override;
  int Selection(int id) const override;
  void Select(int id, int position) override;
  std::array<bool, 3> RadioStates(const std::array<int, 3>& ids) const override;
  void SetRadioStates(const std::array<int, 3>& ids, const std::array<bool, 3>& states) override;
  std::u16string UpperCase(std::u16string_view text) const override;
  void EndDialog(int result) override;

  QComboBox* Combo(int id) const;
  QLineEdit* Edit(int id) const;
  QRadioButton* Radio(int id) const;

  gui::BuiltDialog built_;
  plotwick::StepDialogController controller_{*this};
};
