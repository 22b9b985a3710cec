#include "plotwick/StepListEditor.h"

#include <cstdio>
#include <string_view>

#include "plotwick/StepFile.h"
#include "sjis/Cp932Literals.h"
#include "sjis/Sjis.h"
#include "sjis/Trace.h"

namespace plotwick {
namespace {

// The action names of the list, which say less than the dialog's for the right button.
constexpr std::array<const char*, kMouseActionCount> kRowActionNames = {
    "移動", "クリック", "ダブルクリック", "右クリック", "右ダブルクリック", "左ボタン押す", "左ボタン離す",
};

std::string Number(int value) { return std::to_string(value); }

std::string EventDetail(const TestStep& step) {
  if (step.eventKind == EventKind::Mouse) {
    if (step.locationMode == LocationMode::Position) {
      char text[64];
      std::snprintf(text, sizeof text, "%s: %d, %d", "位置", step.posX, step.posY);
      return text;
    }
    if (step.locationMode == LocationMode::ImageMatch) return std::string("画像") + ": " + step.eventText;
    return std::string("ウィンドウ名") + ": " + step.eventText;
  }
  if (step.eventKind == EventKind::KeyText) return step.eventText;
  const bool known = step.specialKey >= 0 && step.specialKey < kSpecialKeyCount;
  return known ? SpecialKeyNames[static_cast<std::size_t>(step.specialKey)] : "";
}

std::string EventName(const TestStep& step) {
  if (step.eventKind == EventKind::Mouse) {
    const int action = static_cast<int>(step.mouseAction);
    const bool known = action >= 0 && action < kMouseActionCount;
    return known ? kRowActionNames[static_cast<std::size_t>(action)] : "";
  }
  return step.eventKind == EventKind::KeyText ? "文字列入力" : "特殊入力";
}

}  // namespace

std::array<std::string, kColumnCount> RowTexts(const TestStep& step, int row) {
  const bool noCheck = step.checkKind == CheckKind::None;
  return {
      Number(row),
      step.eventKind == EventKind::Mouse ? "マウス" : "キーボード",
      EventName(step),
      EventDetail(step),
      Number(step.wait1),
      noCheck                              ? "なし"
      : step.checkKind == CheckKind::Image ? "画像"
                                           : "ウィンドウ",
      noCheck ? std::string() : step.checkText,
      Number(step.wait2),
      step.memo,
  };
}

int StepListEditor::SetupColumns() {
  view_.EnableFullRowSelectAndGridLines();
  for (int column = 0; column < kColumnCount; ++column) {
    const ColumnTemplate& c = kColumns[static_cast<std::size_t>(column)];
    view_.InsertColumn(column, c.heading, c.width);
  }
  return 1;
}

int StepListEditor::RefreshRow(const TestStep& step, int row) {
  const std::array<std::string, kColumnCount> texts = RowTexts(step, row);
  // An existing row keeps its number.
  if (row >= view_.ItemCount()) {
    view_.InsertItem(row, texts[0]);
    trace::Printf("%s", texts[0].c_str());
  }
  for (int column = 1; column < kColumnCount; ++column) {
    view_.SetItemText(row, column, texts[static_cast<std::size_t>(column)]);
  }
  trace::Printf("%s", texts[1].c_str());
  trace::Printf("%s", texts[3].c_str());
  return 1;
}

int StepListEditor::SelectedStep() const {
  const int selected = view_.FirstSelected();
  if (selected < 0 || selected >= view_.ItemCount() || static_cast<std::size_t>(selected) >= steps_.Size()) {
    trace::Printf("%dなので終了\n", selected);
    return -1;
  }
  return selected;
}

void StepListEditor::RefreshAllRows() {
  view_.DeleteAllItems();
  int row = 0;
  for (const TestStep& step : steps_) RefreshRow(step, row++);
}

void StepListEditor::OnAddStep(const EditStepFunction& edit) {
  trace::Printf("追加開始");
  TestStep result;
  if (!edit(steps_, -1, result)) {
    trace::Printf("入力に失敗\n");
    return;
  }
  const int row = view_.ItemCount();
  trace::Printf("入力に成功\n");
  steps_.Append(result);
  RefreshRow(result, row);
}

bool StepListEditor::OnListDblClk(const EditStepFunction& edit) {
  const int n = SelectedStep();
  if (n < 0) return false;
  trace::Printf("編集開始");
  TestStep result;
  if (!edit(steps_, n, result)) {
    trace::Printf("入力に失敗\n");
    return false;
  }
  trace::Printf("入力に成功\n");
  steps_.Replace(static_cast<std::size_t>(n), result);
  RefreshRow(result, n);
  return true;
}

void StepListEditor::OnDeleteStep() {
  const int n = SelectedStep();
  if (n < 0) return;
  steps_.Remove(static_cast<std::size_t>(n));
  RefreshAllRows();
}

void StepListEditor::OnMoveUp() {
  const int n = SelectedStep();
  if (n <= 0) return;
  steps_.ExchangeWithNext(static_cast<std::size_t>(n - 1));
  RefreshRow(steps_.At(static_cast<std::size_t>(n - 1)), n - 1);
  RefreshRow(steps_.At(static_cast<std::size_t>(n)), n);
  // The selection follows the moved step.
  view_.SetSelected(n, false);
  view_.SetSelected(n - 1, true);
}

void StepListEditor::OnMoveDown() {
  const int n = SelectedStep();
  if (n < 0 || n + 1 >= view_.ItemCount() || static_cast<std::size_t>(n) + 1 >= steps_.Size()) return;
  steps_.ExchangeWithNext(static_cast<std::size_t>(n));
  RefreshRow(steps_.At(static_cast<std::size_t>(n + 1)), n + 1);
  RefreshRow(steps_.At(static_cast<std::size_t>(n)), n);
  view_.SetSelected(n, false);
  view_.SetSelected(n + 1, true);
}

bool StepListEditor::Save(const std::string& path, std::string* reason) const {
  return SaveStepFile(path, steps_, reason);
}

bool StepListEditor::Load(const std::string& path) {
  if (!LoadStepFile(path, steps_)) return false;
  RefreshAllRows();
  return true;
}

std::string ConvertFileFilter(const std::string& filter) {
  // The bar can be the second byte of a double-byte character: search by characters.
  const auto findBar = [&filter](std::size_t from) {
    const std::size_t found = sjis::FindChar(std::string_view(filter).substr(from), '|');
    return found == std::string::npos ? found : from + found;
  };
  // Pairs of description and pattern; an empty description ends the list.
  std::string out;
  std::size_t pos = 0;
  while (pos < filter.size()) {
    const std::size_t bar = findBar(pos);
    if (bar == std::string::npos || bar == pos) break;
    const std::string description = filter.substr(pos, bar - pos);
    const std::size_t end = findBar(bar + 1);
    std::string pattern = filter.substr(bar + 1, end == std::string::npos ? std::string::npos : end - bar - 1);
    for (char& c : pattern) {
      if (c == ';') c = ' ';
    }
    if (!out.empty()) out += ";;";
    // Qt takes the patterns from the parentheses at the end of the description.
    const bool showsPattern =
        description.size() >= pattern.size() + 2 &&
        description.compare(description.size() - pattern.size() - 2, std::string::npos, "(" + pattern + ")") == 0;
    out += showsPattern ? description : description + " (" + pattern + ")";
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return out;
}

std::string SaveFailedMessage(const std::string& fileName, const std::string& reason) {
  return "ファイル " + fileName + " を保存できませんでした。\n" + reason;
}

}  // namespace plotwick
