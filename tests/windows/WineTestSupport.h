// Helpers for the tests that run under Wine on a real (virtual) desktop: child
// processes with their output at hand, the probe window, key presses from outside the
// engine, and folders. Plain C++ types only: <windows.h> stays in the .cpp, away from
// the desktop interface's VK_* names.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace winetest {

// A program beside this test program (all programs are built into one folder).
std::string ProgramPath(const std::string& exeName);

// A child process. Its standard output is read line by line (ReadLine) or, when
// outFile is given, written to that file; standard error likewise to errFile (or
// dropped; "-" is this program's own). Ended when still running at destruction. Arguments
// and paths are UTF-8.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::string& cwd = {}, const std::string& outFile = {},
        const std::string& errFile = {});
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool Started() const;
  // GetLastError() of a failed start.
  unsigned long StartError() const;
  // The exit code after the end; -1 when it did not end within the timeout.
  int Wait(std::chrono::milliseconds timeout = std::chrono::seconds(60));
  // The next line of the piped output without its line end; false on timeout or end.
  bool ReadLine(std::string& line, std::chrono::milliseconds timeout);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};
// Runs a program to its end in cwd and collects its exit code and both outputs.
RunResult RunProgram(const std::vector<std::string>& argv, const std::string& cwd);

// The probe window (winprobe.exe) and what it reported.
struct ProbeOptions {
  int left = 100, top = 100, width = 400, height = 300;
  std::string titleUtf8 = "winprobe";
  std::string show = "normal";  // normal, iconic or hidden
  bool frame = false;
  std::string fill;    // RRGGBB
  std::string bitmap;  // a .bmp file painted at (bitmapX, bitmapY) of the inside
  int bitmapX = 0, bitmapY = 0;
};

class Probe {
 public:
  explicit Probe(const ProbeOptions& options);
  // True once the probe reported "ready"; its inside's screen rectangle is then known.
  bool Ready() const { return ready_; }
  // Every line after "ready" that arrived within the wait, beginning with what was
  // not fetched before. Waits until a line starting with untilPrefix arrives (or the
  // timeout), then gathers what follows within settle.
  std::vector<std::string> Lines(const std::string& untilPrefix = {},
                                 std::chrono::milliseconds timeout = std::chrono::seconds(5),
                                 std::chrono::milliseconds settle = std::chrono::milliseconds(150));
  int InsideLeft() const { return insideLeft_; }
  int InsideTop() const { return insideTop_; }

 private:
  Child child_;
  bool ready_ = false;
  int insideLeft_ = 0, insideTop_ = 0;
};

// Presses (or releases) a Ctrl key as a keyboard does, from outside the engine: the
// right one is VK_CONTROL with the extended-key flag (the system derives VK_RCONTROL
// from it; a bare VK_RCONTROL counts as the left key under Wine).
void PressCtrl(bool right, bool up);
// Waits for the window system to deliver what was sent (a short settle).
void Settle(std::chrono::milliseconds time = std::chrono::milliseconds(150));

// A fresh folder under the temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }  // UTF-8
  // Writes bytes to name (UTF-8) inside the folder; returns the full path.
  std::string Write(const std::string& name, const std::string& bytes) const;
  void MakeFolder(const std::string& name) const;

 private:
  std::string path_;
};

// While alive, the process's current folder is path (UTF-8).
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::string& path);
  ~CurrentFolder();
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  std::wstring previous_;
};

}  // namespace winetest
