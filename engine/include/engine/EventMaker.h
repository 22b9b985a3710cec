// The script engine: one object loads one script file and runs it once against a
// desktop, collecting a run log and, on failure, an error text (CP932 bytes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "desktop/Desktop.h"
#include "desktop/ExactScore.h"
#include "desktop/Image.h"

namespace desktop {
class ImageMatcher;
}

// The input actions of KeyInput (0..3) and MouseInput (4..8).
enum InputKind : int {
  EVENT_STRING = 0,
  EVENT_KEY = 1,
  EVENT_KEY_DOWN = 2,
  EVENT_KEY_UP = 3,
  EVENT_MOVE = 4,
  EVENT_CLICK = 5,
  EVENT_LEFT_DOWN = 6,
  EVENT_LEFT_UP = 7,
  EVENT_RIGHT_CLICK = 8,
};

// Screen rectangle of an image search; right and bottom exclusive.
struct SearchRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// What one image search saw, for a report that shows why a check failed. Handed to
// the observer whether the search hit or not; the pictures live only during the call.
struct ImageSearchView {
  const char* templatePath = "";  // as the script names it: "Images\\3.bmp"
  SearchRect area;                // the searched rectangle, as the script gave it
  double threshold = 0.0;
  bool hit = false;        // score x 100 above the threshold
  bool failsLine = false;  // this search's outcome ends the script with an error
  bool scored = false;     // false: capture or template failed, no candidate below
  int left = 0;            // best candidate's top-left corner, screen coordinates
  int top = 0;
  double score = 0.0;
  const desktop::Image* captured = nullptr;  // the area as captured (candidate at left - area.left)
  const desktop::Image* templ = nullptr;     // the template as matched
};

class ImageSearchObserver {
 public:
  virtual ~ImageSearchObserver() = default;
  virtual void OnImageSearch(const ImageSearchView& view) = 0;
};

// The longest line the loader keeps; longer lines arrive in pieces of this size.
constexpr std::size_t kMaxLineBytes = 1023;

class CEvent_Maker {
 public:
  // Runs on the given desktop and searches images with the given matcher, both owned
  // by the caller. Without a matcher no template can be loaded, so image searches miss.
  explicit CEvent_Maker(desktop::Desktop& desktop, desktop::ImageMatcher* matcher = nullptr);
  virtual ~CEvent_Maker();
  CEvent_Maker(const CEvent_Maker&) = delete;
  CEvent_Maker& operator=(const CEvent_Maker&) = delete;

  // Appends the file's command lines to m_commands. False when the file cannot be
  // opened (nothing written) or a line cannot be stored.
  bool LoadScript(const char* fileName);
  // 0: every line done; 1: stopped by the right Ctrl key; negative: a line failed, or
  // the run was aborted from outside (a signal, a lost display; see Desktop::RequestAbort).
  int RunScript();
  // -1: the line failed; 0 or more: it succeeded.
  int ExecuteLine(const std::string& line);

  int MouseInput(int kind, int x = 0, int y = 0);
  int KeyInput(int kind, const char* text);
  int Wait(int milliseconds);

  bool CaptureScreenRect(desktop::Image& out, const SearchRect& rect);
  bool FindImageOnScreen(int* x, int* y, double* score, const SearchRect* rect, const char* file);

  // Told about every image search from now on; null stops it. Not owned.
  void SetImageSearchObserver(ImageSearchObserver* observer) { observer_ = observer; }

  std::vector<std::string> m_commands;
  bool m_typeSpaces = true;
  std::string m_runLog;
  std::string m_errorText;

 private:
  struct Command;
  friend struct CommandTable;
  using Procedure = int (CEvent_Maker::*)(const Command& command, const std::string& line, const std::string& argument);

  // One procedure a row of the command table; the row's flags say which variant runs.
  int CmdImage(const Command& command, const std::string& line, const std::string& argument);
  int CmdWindow(const Command& command, const std::string& line, const std::string& argument);
  int CmdMove(const Command& command, const std::string& line, const std::string& argument);
  int CmdClk(const Command& command, const std::string& line, const std::string& argument);
  int CmdStr(const Command& command, const std::string& line, const std::string& argument);
  // Types the text exactly as written, whatever the keyboard layout.
  int CmdTxt(const Command& command, const std::string& line, const std::string& argument);
  int CmdOpe(const Command& command, const std::string& line, const std::string& argument);
  int CmdWait(const Command& command, const std::string& line, const std::string& argument);
  int CmdDrag(const Command& command, const std::string& line, const std::string& argument);
  int CmdDrop(const Command& command, const std::string& line, const std::string& argument);
  int CmdRclick(const Command& command, const std::string& line, const std::string& argument);
  int CmdComment(const Command& command, const std::string& line, const std::string& argument);
  // True, with m_errorText set, once the desktop was asked to abort the run.
  bool Aborted();

  void ReportImageSearch(const char* path, const SearchRect& area, double threshold, bool hit, bool failsLine);

  desktop::Desktop& desktop_;
  desktop::ImageMatcher* matcher_;
  // The score of the last search as integers: the hit rule compares it with the
  // threshold exactly, not through the rounded double.
  desktop::ExactScore lastScore_;
  ImageSearchObserver* observer_ = nullptr;
  // The last search's picture and best candidate, kept for the observer.
  const desktop::Image* lastCapture_ = nullptr;
  bool lastScored_ = false;
  int lastX_ = 0;  // best candidate in the captured picture
  int lastY_ = 0;
  double lastScoreValue_ = 0.0;
};

// The record that FindWindowByTitle hands to the enumeration callback.
struct WindowSearch {
  desktop::WindowId found = 0;  // the window chosen so far; 0 before the first match
  const char* title = nullptr;  // the text searched for
};
// Called once per top-level window; a title containing search->title replaces the
// window found so far. Always true: the enumeration is never cut short.
bool EnumWindowsByTitleProc(const desktop::TopLevelWindow& window, WindowSearch* search);

// Finds the top-level window whose title (its first 99 bytes) contains title, the
// last one in enumeration order. 1 with both pairs written, 0 with neither touched.
int FindWindowByTitle(desktop::Desktop& desktop, const char* title, int top_left[2], int bottom_right[2]);
