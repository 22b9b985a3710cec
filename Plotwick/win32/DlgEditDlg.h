// The step dialog (dialog 129) as a native dialog. What it does is
// StepDialogController's; this class only reaches its controls.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "plotwick/Resources.h"
#include "plotwick/StepDialogController.h"
#include "plotwick/TestStep.h"
// The project's headers come before <windows.h>: the shared identifiers IDOK and
// IDCANCEL are constants there, which the Windows macros of the same names would rewrite.
#include <windows.h>

class CDlgEditDlg : private plotwick::StepDialogView {
 public:
  plotwick::TestStep m_step;                     // filled by OK
  const plotwick::StepList* m_pSteps = nullptr;  // the steps offered for copying
  int m_editIndex = -1;                          // the step being edited; -1 for a new one

  // IDOK after OK (m_step filled), IDCANCEL otherwise.
  INT_PTR DoModal(HWND owner);

  // While the dialog is open: what its controls show, and setting them, through the
  // field table; and its buttons.
  plotwick::StepDialogControls ReadControls() const { return controller_.ReadControls(); }
  void WriteControls(const plotwick::StepDialogControls& controls) { controller_.WriteControls(controls); }
  void OnInitDialog();
  void OnCopyFrom() { controller_.OnCopyFrom(m_pSteps); }
  void OnClickedOk() { controller_.OnOk(m_step); }

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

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

  HWND window_ = nullptr;
  plotwick::StepDialogController controller_{*this};
};
