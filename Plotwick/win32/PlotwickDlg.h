// The editor's main window (dialog 102) as a native dialog: the step list in a list
// view and the buttons around it. What they do is the shared StepListEditor.
#pragma once

#include <memory>

#include "plotwick/StepListEditor.h"
// The project's headers come before <windows.h>: the shared identifiers IDOK and
// IDCANCEL are constants there, which the Windows macros of the same names would rewrite.
#include <windows.h>

class CPlotwickDlg {
 public:
  CPlotwickDlg();
  ~CPlotwickDlg();

  // Runs the dialog modally; returns when the user ends it.
  INT_PTR DoModal();

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  BOOL OnInitDialog();
  bool OnCommand(int id);
  bool OnSysCommand(UINT id);
  void OnSave();
  void OnLoad();
  bool RunStepDialog(const plotwick::StepList& steps, int editIndex, plotwick::TestStep& result);
  plotwick::EditStepFunction StepDialog();

  HWND window_ = nullptr;
  HICON icon_ = nullptr;
  std::unique_ptr<plotwick::ListView> listView_;
  std::unique_ptr<plotwick::StepListEditor> editor_;
};
