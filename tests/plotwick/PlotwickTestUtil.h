// Shared by the editor's tests: a folder of their own for files, and a list view
// kept in memory.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "plotwick/StepListEditor.h"
#include "support/ScratchFolder.h"

namespace plotwick::test {

using TempFolder = ::test::ScratchFolder;
using ::test::ReadBytes;
using ::test::WriteBytes;

// The list view as the window's logic sees it, without a window.
class MemoryListView final : public ListView {
 public:
  using Row = std::array<std::string, kColumnCount>;

  void EnableFullRowSelectAndGridLines() override { fullRowAndGrid = true; }
  void InsertColumn(int column, const std::string& heading, int width) override {
    columns.insert(columns.begin() + column, {heading, width});
  }
  int ItemCount() const override { return static_cast<int>(rows.size()); }
  int FirstSelected() const override {
    for (std::size_t i = 0; i < selected.size(); ++i) {
      if (selected[i]) return static_cast<int>(i);
    }
    return -1;
  }
  void InsertItem(int row, const std::string& text) override {
    rows.insert(rows.begin() + row, Row{text});
    selected.insert(selected.begin() + row, false);
  }
  void SetItemText(int row, int column, const std::string& text) override {
    rows.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column)) = text;
  }
  void DeleteAllItems() override {
    rows.clear();
    selected.clear();
  }
  void SetSelected(int row, bool on) override { selected.at(static_cast<std::size_t>(row)) = on; }

  // A click on a row, as the user selects it: the only selected row.
  void Select(int row) {
    for (std::size_t i = 0; i < selected.size(); ++i) selected[i] = static_cast<int>(i) == row;
  }

  bool fullRowAndGrid = false;
  std::vector<std::pair<std::string, int>> columns;
  std::vector<Row> rows;
  std::vector<bool> selected;
};

}  // namespace plotwick::test
