#include "engine/ScriptRun.h"

#include <algorithm>
#include <cctype>
#include <compare>
#include <memory>

#include "engine/EventMaker.h"
#include "sjis/Cp932Literals.h"
#include "sjis/Files.h"
#include "sjis/TextFile.h"
#include "sjis/Trace.h"

const char* const kMessageSucceeded = "成功しました!!";
const char* const kMessageCancelled = "キャンセルされました";
const char* const kMessageNoFile = "ファイルが正しく選択されていません＞＜";

std::string FailureMessage(const std::string& errorText) { return "エラーが発生しました: " + errorText; }

std::string BuildLogBlock(const std::string& name, const std::string& runLog, int result,
                          const std::string& errorText) {
  std::string block = "-----" + name + "実行開始-----\n";
  block += runLog;
  if (result > 0) block += "キャンセルされました\n";
  if (result < 0) block += FailureMessage(errorText);
  block += "-----" + name + "実行完了-----\n";
  return block;
}

ScriptRunResult RunScriptFileWith(desktop::Desktop& desktop, const std::string& name, desktop::ImageMatcher* matcher,
                                  ImageSearchObserver* observer) {
  ScriptRunResult out;
  CEvent_Maker engine(desktop, matcher);
  engine.SetImageSearchObserver(observer);
  // Opened by the file system's name; the traces and the log show its CP932 form.
  const std::string shown = sjis::FileNameForDisplay(name);
  trace::Printf("%sを読み込み\n", shown.c_str());
  out.loaded = engine.LoadScript(name.c_str());
  trace::Printf(".. %s\n", out.loaded ? "成功" : "失敗");
  if (!out.loaded) return out;
  out.result = engine.RunScript();
  out.errorText = engine.m_errorText;
  out.block = BuildLogBlock(shown, engine.m_runLog, out.result, engine.m_errorText);
  return out;
}

bool ScriptNameLess(const std::string& a, const std::string& b) {
  // Ordered as the list shows the names.
  const std::string shownA = sjis::FileNameForDisplay(a);
  const std::string shownB = sjis::FileNameForDisplay(b);
  const auto lower = [](unsigned char c) { return std::tolower(c); };
  const auto order = std::lexicographical_compare_three_way(shownA.begin(), shownA.end(), shownB.begin(), shownB.end(),
                                                            [&](char x, char y) { return lower(x) <=> lower(y); });
  if (order != 0) return order < 0;
  return shownA != shownB ? shownA < shownB : a < b;  // equal ignoring case: keep a fixed order
}

std::vector<std::string> ListScripts(const std::string& folder) {
  std::vector<std::string> names;
  // The folder and the names are the file system's, kept as they are so that every
  // listed file can be opened, whatever its name holds.
  for (const std::string& name : sjis::FolderEntries(folder)) {
    // The wildcard *.dat ignores letter case and lists whatever matches, folders included.
    if (name.size() < 4) continue;
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".dat") names.push_back(name);
  }
  std::sort(names.begin(), names.end(), ScriptNameLess);
  return names;
}
