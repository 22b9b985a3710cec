#include "TovamoController.h"

#include <utility>

#include "desktop/Desktop.h"
#include "engine/ScriptRun.h"

TovamoController::TovamoController(TovamoView& view, desktop::Desktop& desktop, std::string workFolder,
                                   desktop::ImageMatcher* matcher)
    : view_(view), desktop_(desktop), workFolder_(std::move(workFolder)), matcher_(matcher) {}

void TovamoController::ReloadScriptList() {
  const std::string folder = workFolder_;
  while (view_.ScriptCount() != 0) view_.RemoveScript(0);
  for (const std::string& name : ListScripts(folder)) view_.AddScript(name);
}

void TovamoController::AppendToLog(const std::string& block) {
  // Byte by byte is safe: a line feed is never the second byte of a CP932 character.
  std::string text;
  text.reserve(block.size() + block.size() / 16);
  for (const char c : block) {
    if (c == '\n') text += '\r';
    text += c;
  }
  view_.AppendLogText(text);
}

void TovamoController::OnClearLog() { view_.ClearLog(); }

void TovamoController::OnStart() {
  // The mode is read once; the repeat box is read again after each successful run.
  if (view_.IsRunInOrderTicked()) {
    RunInOrder();
  } else {
    RunSelected();
  }
}

void TovamoController::RunInOrder() {
  view_.Minimize();
  const int count = view_.ScriptCount();
  bool allSucceeded = true;
  bool again = false;
  do {
    for (int i = 0; i < count; ++i) {
      if (RunScriptFile(view_.ScriptAt(i)) == 0) {
        allSucceeded = false;
        break;
      }
    }
    // A pass without scripts cannot be stopped (the stop key is only seen between
    // script lines), so repeating ends after the first empty pass.
    again = allSucceeded && count > 0 && view_.IsRepeatTicked();
  } while (again);
  FinishRun(allSucceeded);
}

void TovamoController::RunSelected() {
  const int index = view_.SelectedScript();
  if (index < 0) {
    view_.ShowMessage(kMessageNoFile);
    return;
  }
  const std::string name = view_.ScriptAt(index);
  view_.Minimize();
  int result = 0;
  do {
    result = RunScriptFile(name);
  } while (result == 1 && view_.IsRepeatTicked());
  FinishRun(result == 1);
}

void TovamoController::FinishRun(bool succeeded) {
  desktop_.ReleaseHeld();
  view_.ShowNormal();
  if (succeeded) view_.ShowMessage(kMessageSucceeded);
}

int TovamoController::RunScriptFile(const std::string& name) {
  const ScriptRunResult run = RunScriptFileWith(desktop_, name, matcher_);
  if (!run.loaded) return 0;
  AppendToLog(run.block);
  // Ended from outside (a stop signal): nobody is there to answer a message; the press
  // of Start ends and the window closes (see CTovamoDlg).
  if (desktop_.AbortReason() != desktop::kNotAborted) return 0;
  if (run.result == 0) return 1;
  // A stop or a failure ends the press of Start: hand the keys and buttons back before
  // the user has to answer the message.
  desktop_.ReleaseHeld();
  view_.ShowNormal();
  view_.ShowMessage(run.result > 0 ? std::string(kMessageCancelled) : FailureMessage(run.errorText));
  return 0;
}
