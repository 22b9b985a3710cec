// The script engine: one object loads one script file and runs it once against a
// desktop, collecting a run log and, on failure, an error text (CP932 bytes).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "desktop/Desktop.h"
#include "desktop/Image.h"

namespace desktop {
class TemplateMatcher;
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

// The command keywords in table order (the order in which a command word is compared).
extern const std::array<const char*, 21> COMMAND_KEYWORDS;
// Key names and their virtual-key codes; the first name found in an argument wins.
extern const std::array<const char*, 12> KEY_NAMES;
extern const std::array<std::uint8_t, 12> KEY_CODES;

// The longest line the loader keeps; longer lines arrive in pieces of this size.
constexpr std::size_t kMaxLineBytes = 1023;

class CEvent_Maker {
 public:
  // Uses the process's X11 desktop (see ProcessDesktop).
  CEvent_Maker();
  // Uses the given desktop; the matcher defaults to the process's shared one.
  explicit CEvent_Maker(desktop::Desktop& desktop, desktop::TemplateMatcher* matcher = nullptr);
  virtual ~CEvent_Maker();
  CEvent_Maker(const CEvent_Maker&) = delete;
  CEvent_Maker& operator=(const CEvent_Maker&) = delete;

  // Appends the file's command lines to m_commands. False when the file cannot be
  // opened (nothing written) or a line cannot be stored.
  bool LoadScript(const char* fileName);
  // 0: every line done; 1: stopped by the right Ctrl key; negative: a line failed.
  int RunScript();
  // -1: the line failed; 0 or more: it succeeded.
  int ExecuteLine(const std::string& line);

  int MouseInput(int kind, int x = 0, int y = 0);
  int KeyInput(int kind, const char* text);
  int Wait(int milliseconds);

  bool CaptureScreenRect(desktop::Image& out, const SearchRect& rect);
  bool FindImageOnScreen(int* x, int* y, double* score, const SearchRect* rect, const char* file);

  std::vector<std::string> m_commands;
  bool m_typeSpaces = true;
  std::string m_runLog;
  std::string m_errorText;

 private:
  using Procedure = int (CEvent_Maker::*)(const std::string& line, const std::string& argument);
  struct Command {
    const char* keyword;
    Procedure procedure;  // null: the keyword has no procedure
  };
  friend struct CommandTable;

  int CmdImage(int index, const std::string& line, const std::string& argument);
  int CmdImgClkF(const std::string& line, const std::string& argument);
  int CmdImgClk(const std::string& line, const std::string& argument);
  int CmdImgF(const std::string& line, const std::string& argument);
  int CmdImg(const std::string& line, const std::string& argument);
  int CmdChkImg(const std::string& line, const std::string& argument);
  int CmdChkNoImg(const std::string& line, const std::string& argument);
  int CmdWindow(int index, const std::string& line);
  int CmdWindClk(const std::string& line, const std::string& argument);
  int CmdWind(const std::string& line, const std::string& argument);
  int CmdChkWind(const std::string& line, const std::string& argument);
  int CmdChkNoWind(const std::string& line, const std::string& argument);
  int CmdMov(const std::string& line, const std::string& argument);
  int CmdMove(const std::string& line, const std::string& argument);
  int CmdClk(const std::string& line, const std::string& argument);
  int CmdStr(const std::string& line, const std::string& argument);
  int CmdOpe(const std::string& line, const std::string& argument);
  int CmdOpeOn(const std::string& line, const std::string& argument);
  int CmdOpeOff(const std::string& line, const std::string& argument);
  int CmdWait(const std::string& line, const std::string& argument);
  int CmdDrag(const std::string& line, const std::string& argument);
  int CmdDrop(const std::string& line, const std::string& argument);
  int CmdRclick(const std::string& line, const std::string& argument);
  int CmdComment(const std::string& line, const std::string& argument);
  int MoveTo(const char* format, const std::string& line, const std::string& argument);

  desktop::Desktop* desktop_;
  desktop::TemplateMatcher* matcher_;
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

// The process's X11 desktop, opened on first use; null (with error set) when no
// display can be opened.
desktop::Desktop* ProcessDesktop(std::string* error = nullptr);
