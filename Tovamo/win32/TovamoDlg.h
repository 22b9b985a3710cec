// The runner's main window (dialog 102) as a native dialog: the script list, the log
// box and the Start button. What they do is TovamoController's, shared with the Qt window.
#pragma once

#include <list>
#include <string>

#include "Resource.h"
#include "TovamoController.h"
// The project's headers come before <windows.h>: the shared identifiers IDOK and
// IDCANCEL are constants there, which the Windows macros of the same names would rewrite.
#include <windows.h>

class CTovamoDlg final : public TovamoView {
 public:
  // Scripts run on desktop and find their images with matcher; the list shows the
  // .dat files of workFolder (CP932).
  CTovamoDlg(desktop::Desktop& desktop, const std::string& workFolder, desktop::ImageMatcher& matcher);

  // Runs the dialog modally; returns when the user ends it.
  INT_PTR DoModal();

  // TovamoView
  int ScriptCount() const override;
  std::string ScriptAt(int index) const override;
  int SelectedScript() const override;
  void RemoveScript(int index) override;
  void AddScript(const std::string& name) override;
  bool IsRunInOrderTicked() const override;
  bool IsRepeatTicked() const override;
  void AppendLogText(const std::string& crlfText) override;
  void ClearLog() override;
  void Minimize() override;
  void ShowNormal() override;
  void ShowMessage(const std::string& text) override;

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR HandleMessage(UINT message, WPARAM wParam);
  BOOL OnInitDialog();
  bool OnCommand(int id, int code);
  bool OnSysCommand(UINT id);

  HWND window_ = nullptr;
  HICON icon_ = nullptr;
  // The listed scripts' names as the file system gives them; each entry of the list
  // points at its own (the entry's text is the name's display form).
  std::list<std::string> names_;
  TovamoController controller_;
};
