// The step dialog (dialog 129) as a native dialog. What its controls show and which
// step OK makes of them is the shared StepDialogLogic; this class only moves values
// between the controls and StepDialogControls.
#pragma once

#include <array>
#include <string>

#include "plotwick/Resources.h"
#include "plotwick/StepDialogLogic.h"
#include "plotwick/TestStep.h"
// The project's headers come before <windows.h>: the shared identifiers IDOK and
// IDCANCEL are constants there, which the Windows macros of the same names would rewrite.
#include <windows.h>

class CDlgEditDlg {
 public:
  plotwick::TestStep m_step;                     // filled by OK
  const plotwick::StepList* m_pSteps = nullptr;  // the steps offered for copying
  int m_editIndex = -1;                          // the step being edited; -1 for a new one

  // IDOK after OK (m_step filled), IDCANCEL otherwise.
  INT_PTR DoModal(HWND owner);

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void OnInitDialog();
  void OnCopyFrom();
  void OnClickedOk();

  plotwick::StepDialogControls ReadControls() const;
  void WriteControls(const plotwick::StepDialogControls& controls);
  std::array<bool, 3> RadioStates(const std::array<int, 3>& ids) const;
  void SetRadioStates(const std::array<int, 3>& ids, const std::array<bool, 3>& states);
  int Selection(int id) const;
  void Select(int id, int position);

  HWND window_ = nullptr;
};
