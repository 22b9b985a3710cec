// Running one script file as a press of Start does, and the folder's script list.
// Shared by the Tovamo window and the headless runner so both show the same log.
#pragma once

#include <string>
#include <vector>

namespace desktop {
class Desktop;
class ImageMatcher;
}  // namespace desktop
class ImageSearchObserver;

struct ScriptRunResult {
  bool loaded = false;    // false: the file could not be loaded; nothing ran, no block
  int result = 0;         // RunScript's result: 0 done, 1 stopped, negative failed
  std::string block;      // the log block, lines ending in "\n" (CP932)
  std::string errorText;  // the engine's error text after a failure
};

// Loads name (the file system's name, relative to the current folder) into a fresh
// engine and runs it, with the traces "%sを読み込み\n" and ".. %s\n"; the traces and
// the block show the name's CP932 form. The engine is gone when this returns.
// The observer, when given, is told about every image search of the run.
ScriptRunResult RunScriptFileWith(desktop::Desktop& desktop, const std::string& name,
                                  desktop::ImageMatcher* matcher = nullptr, ImageSearchObserver* observer = nullptr);

// The block that one run adds to the log: opening line, run log, stop line or
// failure text, closing line.
std::string BuildLogBlock(const std::string& name, const std::string& runLog, int result, const std::string& errorText);

// "エラーが発生しました: " followed by the error text.
std::string FailureMessage(const std::string& errorText);

// The messages of a run (CP932).
extern const char* const kMessageSucceeded;  // "成功しました!!"
extern const char* const kMessageCancelled;  // "キャンセルされました"
extern const char* const kMessageNoFile;     // "ファイルが正しく選択されていません＞＜"

// Bare names of the .dat files (any letter case of the extension) in folder, sorted
// as the script list sorts them: ignoring letter case. The folder and the names are the
// file system's bytes (sjis::FileNameForDisplay gives the CP932 form to show).
std::vector<std::string> ListScripts(const std::string& folder);
// The ordering of the script list: true when a sorts before b (by their shown forms).
bool ScriptNameLess(const std::string& a, const std::string& b);
