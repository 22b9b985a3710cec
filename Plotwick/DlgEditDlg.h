// The step dialog (dialog 129): creates a new step or changes one, and can copy the
// values of any step of the caller's list into its controls.
#pragma once

#include <QDialog>

#include "gui/DialogBuilder.h"
#include "plotwick/StepDialogLogic.h"
#include "plotwick/TestStep.h"

class QComboBox;
class QLineEdit;
class QRadioButton;

class CDlgEditDlg : public QDialog {
 public:
  explicit CDlgEditDlg(QWidget* parent = nullptr);

  // Initialises the controls and runs the dialog; IDOK with m_step filled, or IDCANCEL.
  int DoModal();

  // What the dialog's controls show, and setting them; the logic works on these values.
  plotwick::StepDialogControls ReadControls() const;
  void WriteControls(const plotwick::StepDialogControls& controls);

  void OnInitDialog();
  void OnCopyFrom();
  void OnClickedOk();

  QWidget* Control(int id) const;

  plotwick::TestStep m_step;
  const plotwick::StepList* m_pSteps = nullptr;
  int m_editIndex = -1;

 private:
  QComboBox* Combo(int id) const;
  QLineEdit* Edit(int id) const;
  QRadioButton* Radio(int id) const;
  std::string EditText(int id) const;
  void SetEditText(int id, const std::string& text);
  std::array<bool, 3> RadioStates(const std::array<int, 3>& ids) const;
  void SetRadioStates(const std::array<int, 3>& ids, const std::array<bool, 3>& states);

  gui::BuiltDialog built_;
};
