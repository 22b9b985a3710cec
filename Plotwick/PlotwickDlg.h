// The editor's main window (dialog 102): the steps of one test case in a list, and
// the buttons that add, edit, delete, reorder, save and load them.
#pragma once

#include <QDialog>
#include <memory>

#include "gui/DialogBuilder.h"
#include "plotwick/StepListEditor.h"

class QTableWidget;

class CPlotwickDlg : public QDialog {
 public:
  explicit CPlotwickDlg(QWidget* parent = nullptr);
  ~CPlotwickDlg() override;

  void OnInitDialog();
  void OnAddStep();
  void OnDeleteStep();
  void OnMoveUp();
  void OnMoveDown();
  void OnSave();
  void OnLoad();
  void OnListDblClk();
  // A command of the window's menu; IDM_ABOUTBOX opens the about box.
  void OnSysCommand(int id);

  const plotwick::StepList& Steps() const { return editor_->Steps(); }
  QWidget* Control(int id) const;
  QTableWidget* List() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool RunStepDialog(const plotwick::StepList& steps, int editIndex, plotwick::TestStep& result);

  gui::BuiltDialog built_;
  std::unique_ptr<plotwick::ListView> listView_;
  std::unique_ptr<plotwick::StepListEditor> editor_;
};
