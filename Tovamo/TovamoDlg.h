// The runner's main window (dialog 102): the script list, the log box and the Start
// button. The widgets live here; what they do is TovamoController's.
#pragma once

#include <QDialog>
#include <string>

#include "TovamoController.h"

class QAction;
class QCheckBox;
class QComboBox;
class QPlainTextEdit;

// The program's name, the caption of its window and of its message boxes.
inline constexpr char kProgramName[] = "Tovamo";

class CTovamoDlg : public QDialog, public TovamoView {
 public:
  // Scripts run on desktop; the list shows the .dat files of workFolder.
  CTovamoDlg(desktop::Desktop& desktop, const std::string& workFolder, desktop::ImageMatcher* matcher = nullptr,
             QWidget* parent = nullptr);
  ~CTovamoDlg() override;

  // The handlers of the buttons, and the about entry's command (16).
  void OnStart() { controller_.OnStart(); }
  void ReloadScriptList() { controller_.ReloadScriptList(); }
  void OnClearLog() { controller_.OnClearLog(); }
  void AppendToLog(const std::string& block) { controller_.AppendToLog(block); }
  int RunScriptFile(const std::string& name) { return controller_.RunScriptFile(name); }
  void OnSysCommand(int id);

  // The entry "バージョン情報 Tovamo(&A)..." of the window's context menus.
  QAction* AboutAction() const { return about_; }
  // The log box's text with its lines ending in CR LF, as CP932.
  std::string LogText() const;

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

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ConnectControls();

  QComboBox* scriptList_ = nullptr;
  QCheckBox* runInOrder_ = nullptr;
  QCheckBox* repeat_ = nullptr;
  QPlainTextEdit* log_ = nullptr;
  QAction* about_ = nullptr;
  TovamoController controller_;
};
