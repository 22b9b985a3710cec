#include "engine/ScriptRun.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <compare>
#include <memory>

#include "engine/EventMaker.h"
#include "sjis/Sjis.h"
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
  trace::Printf("%sを読み込み\n", name.c_str());
  out.loaded = engine.LoadScript(name.c_str());
  trace::Printf(".. %s\n", out.loaded ? "成功" : "失敗");
  if (!out.loaded) return out;
  out.result = engine.RunScript();
  out.errorText = engine.m_errorText;
  out.block = BuildLogBlock(name, engine.m_runLog, out.result, engine.m_errorText);
  return out;
}

bool ScriptNameLess(const std::string& a, const std::string& b) {
  const auto lower = [](unsigned char c) { return std::tolower(c); };
  const auto order = std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end(),
                                                            [&](char x, char y) { return lower(x) <=> lower(y); });
  return order != 0 ? order < 0 : a < b;  // equal ignoring case: keep a fixed order
}

std::vector<std::string> ListScripts(const std::string& folder) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(sjis::ToUtf8(folder).c_str()), &closedir);
  if (!dir) return names;
  while (const dirent* entry = readdir(dir.get())) {
    // The file system's names are UTF-8; the list holds CP932 like every other text.
    const std::string name = sjis::FromUtf8(entry->d_name);
    // The wildcard *.dat ignores letter case and lists whatever matches, folders included.
    if (name.size() < 4) continue;
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".dat") names.push_back(name);
  }
  std::sort(names.begin(), names.end(), ScriptNameLess);
  return names;
}
