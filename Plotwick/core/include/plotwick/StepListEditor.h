// The main window's logic: which step a button acts on, how the step list and the
// list view change, and what each row shows. The window supplies the list view and
// the step dialog; everything here runs without them.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "plotwick/Resources.h"
#include "plotwick/TestStep.h"

namespace plotwick {

// The texts of one list row: column 0 is the row number, 1 to 8 describe the step.
std::array<std::string, kColumnCount> RowTexts(const TestStep& step, int row);

// The report-style list view the main window shows the steps in: rows of texts,
// at most one selected row.
class ListView {
 public:
  virtual ~ListView() = default;
  virtual void EnableFullRowSelectAndGridLines() = 0;
  virtual void InsertColumn(int column, const std::string& heading, int width) = 0;
  virtual int ItemCount() const = 0;
  // The first selected row, or -1.
  virtual int FirstSelected() const = 0;
  virtual void InsertItem(int row, const std::string& text) = 0;
  virtual void SetItemText(int row, int column, const std::string& text) = 0;
  virtual void DeleteAllItems() = 0;
  virtual void SetSelected(int row, bool selected) = 0;
};

// Runs the step dialog over steps, editing step editIndex (-1: a new step). True
// after OK, with the dialog's step in result.
using EditStepFunction = std::function<bool(const StepList& steps, int editIndex, TestStep& result)>;

class StepListEditor {
 public:
  explicit StepListEditor(ListView& view) : view_(view) {}

  const StepList& Steps() const { return steps_; }

  // Sets the list view's styles and inserts its nine columns. Returns 1.
  int SetupColumns();
  // Shows step in row, inserting the row when it does not exist yet. Returns 1.
  int RefreshRow(const TestStep& step, int row);

  // The new step always goes to the end; the selection stays.
  void OnAddStep(const EditStepFunction& edit);
  // Edits the selected row (not necessarily the row under the mouse). True when a
  // step was stored.
  bool OnListDblClk(const EditStepFunction& edit);
  void OnDeleteStep();
  void OnMoveUp();
  void OnMoveDown();

  // Saves the steps to path; the steps and the list never change. On failure returns
  // false with the reason in *reason.
  bool Save(const std::string& path, std::string* reason) const;
  // Replaces the steps and all rows with the file's; false, changing nothing, when
  // the file cannot be read.
  bool Load(const std::string& path);

 private:
  // The selected row when it holds a step; otherwise traces the answer and gives -1.
  int SelectedStep() const;
  void RefreshAllRows();

  ListView& view_;
  StepList steps_;
};

// The filter of the file dialogs in the "description (patterns);;..." form of Qt,
// from a "description|pattern|...||" filter.
std::string ConvertFileFilter(const std::string& filter);

// The text of the message shown when saving to fileName failed for reason.
std::string SaveFailedMessage(const std::string& fileName, const std::string& reason);

}  // namespace plotwick
