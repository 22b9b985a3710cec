// The editor's native step dialog under Wine, open as the user sees it: every field
// written into its control and read back through the field table, and OK upper-casing
// a typed text with the wide API's mapping.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "StepDialogCases.h"
// Brings <windows.h> after the project's headers.
#include "DlgEditDlg.h"

namespace plotwick {
namespace {

std::function<void(CDlgEditDlg&)> g_action;
CDlgEditDlg* g_dialog = nullptr;

void CALLBACK RunAction(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  g_action(*g_dialog);
}

// Runs the dialog modally and, once its loop runs, action inside it; the action closes
// it. Returns what the dialog ended with.
INT_PTR WhileOpen(CDlgEditDlg& dialog, std::function<void(CDlgEditDlg&)> action) {
  g_dialog = &dialog;
  g_action = std::move(action);
  // A thread timer: its message comes through the dialog's own loop.
  SetTimer(nullptr, 0, 10, &RunAction);
  return dialog.DoModal(nullptr);
}

TEST(StepDialogView, EveryFieldRoundTripsThroughItsControl) {
  CDlgEditDlg dialog;
  const INT_PTR result = WhileOpen(dialog, [](CDlgEditDlg& open) {
    for (const StepDialogControls& values : {test::DistinctControlValues(), test::ClearedControlValues()}) {
      open.WriteControls(values);
      EXPECT_EQ(open.ReadControls(), values);
    }
    open.OnClickedOk();
  });
  EXPECT_EQ(result, IDOK);
}

TEST(StepDialogView, OkUpperCasesTypedTextWithTheWideApisMapping) {
  for (const test::UpperCaseCase& c : test::UpperCaseCases()) {
    CDlgEditDlg dialog;
    const INT_PTR result = WhileOpen(dialog, [&c](CDlgEditDlg& open) {
      StepDialogControls controls = open.ReadControls();
      controls.eventKind = {false, true, false};
      controls.keyText = sjis::FromUtf8(c.typedUtf8);
      open.WriteControls(controls);
      open.OnClickedOk();
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.m_step.eventText, sjis::FromUtf8(c.storedUtf8)) << c.typedUtf8;
  }
}

}  // namespace
}  // namespace plotwick
