// What the runner window does, without widgets: the script list, the log, and what a
// press of Start runs. The window is reached through TovamoView, so the same logic
// drives the Qt dialog and can be watched step by step.
#pragma once

#include <string>

namespace desktop {
class Desktop;
class ImageMatcher;
}  // namespace desktop

// The controls and window operations the logic needs. All text is CP932.
class TovamoView {
 public:
  virtual ~TovamoView() = default;

  // The script list (combo box 1005), kept sorted as ScriptNameLess orders names.
  virtual int ScriptCount() const = 0;
  virtual std::string ScriptAt(int index) const = 0;
  virtual int SelectedScript() const = 0;  // negative when nothing is selected
  virtual void RemoveScript(int index) = 0;
  // Inserts at the name's sorted place; the selection does not change.
  virtual void AddScript(const std::string& name) = 0;

  virtual bool IsRunInOrderTicked() const = 0;  // check box 1006
  virtual bool IsRepeatTicked() const = 0;      // check box 1008

  // The log box 1007: text (lines ending in CR LF) added after what the box holds.
  virtual void AppendLogText(const std::string& crlfText) = 0;
  virtual void ClearLog() = 0;

  // Minimised: returns once the desktop behind the window gets the input.
  virtual void Minimize() = 0;
  virtual void ShowNormal() = 0;
  // A modal message box with an OK button; returns when the user closed it.
  virtual void ShowMessage(const std::string& text) = 0;
};

class TovamoController {
 public:
  // The desktop is where scripts run and the matcher finds their images; both are
  // owned by the caller. Without a matcher every image search misses.
  TovamoController(TovamoView& view, desktop::Desktop& desktop, std::string workFolder,
                   desktop::ImageMatcher* matcher = nullptr);

  // Fills the script list with the .dat files of the working folder.
  void ReloadScriptList();
  // Adds one block whose lines end in "\n"; they arrive in the box ending in CR LF.
  void AppendToLog(const std::string& block);
  void OnClearLog();
  // A press of Start: the selected script, or every listed one in order, repeated
  // while the repeat box is ticked and every run succeeds.
  void OnStart();
  // Runs one script file, logs its block and reports a stop or failure. 1 when the
  // script was loaded and ran to its end, else 0.
  int RunScriptFile(const std::string& name);

 private:
  void RunInOrder();
  void RunSelected();
  // The end of a press of Start: nothing the scripts pressed stays down, the window
  // comes back and, after success, says so.
  void FinishRun(bool succeeded);

  TovamoView& view_;
  desktop::Desktop& desktop_;
  std::string workFolder_;
  desktop::ImageMatcher* matcher_;
};
