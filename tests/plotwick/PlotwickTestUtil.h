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

namespace plotwick::test {

// A fresh folder under the system's temporary folder, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "plotwick-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "cannot create a temporary folder";
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string File(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& Path() const { return path_; }

  // The names in the folder, for spotting files left behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename());
    return names;
  }

 private:
  std::filesystem::path path_;
};

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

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
