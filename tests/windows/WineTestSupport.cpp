#include "WineTestSupport.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "sjis/WideFileName.h"
#include "support/WinProcess.h"

namespace winetest {
namespace {

// UTF-8 and UTF-16 convert as file names do.
std::wstring Wide(const std::string& utf8) { return sjis::WideFileName(utf8); }

std::string Utf8(const std::wstring& wide) { return sjis::FileNameFromWide(wide); }

// One argument of a command line, quoted as CommandLineToArgvW reads it back.
std::wstring Quote(const std::wstring& arg) {
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, L'\\');
  out.push_back(L'"');
  return out;
}

HANDLE OpenForChild(const std::string& file) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  if (file == "-") {
    // This test program's own standard error, as an inheritable copy that may be closed.
    HANDLE copy = nullptr;
    DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_ERROR_HANDLE), GetCurrentProcess(), &copy, 0, TRUE,
                    DUPLICATE_SAME_ACCESS);
    return copy;
  }
  return CreateFileW(file.empty() ? L"NUL" : Wide(file).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(std::filesystem::path(Wide(path)), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

std::string ProgramPath(const std::string& exeName) {
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::filesystem::path dir = std::filesystem::path(std::wstring(self, n)).parent_path();
  return Utf8((dir / Wide(exeName)).wstring());
}

struct Child::Impl {
  PROCESS_INFORMATION pi{};
  DWORD startError = 0;
  HANDLE readPipe = nullptr;
  std::string buffer;
  int status = -1;
};

Child::Child(const std::vector<std::string>& argv, const std::string& cwd, const std::string& outFile,
             const std::string& errFile)
    : impl_(std::make_unique<Impl>()) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE writePipe = nullptr;
  HANDLE out = nullptr;
  if (outFile.empty()) {
    if (!CreatePipe(&impl_->readPipe, &writePipe, &sa, 0)) return;
    SetHandleInformation(impl_->readPipe, HANDLE_FLAG_INHERIT, 0);
    out = writePipe;
  } else {
    out = OpenForChild(outFile);
  }
  HANDLE err = OpenForChild(errFile);
  std::wstring commandLine;
  for (const auto& a : argv) commandLine += (commandLine.empty() ? L"" : L" ") + Quote(Wide(a));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = nullptr;
  si.hStdOutput = out;
  si.hStdError = err;
  const std::wstring wcwd = Wide(cwd);
  impl_->startError = ::test::StartProcess(commandLine, wcwd.empty() ? nullptr : wcwd.c_str(), si, impl_->pi);
  CloseHandle(out);
  CloseHandle(err);
}

Child::~Child() {
  if (impl_->pi.hProcess) {
    if (WaitForSingleObject(impl_->pi.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(impl_->pi.hProcess, 1000);
      WaitForSingleObject(impl_->pi.hProcess, 10000);
    }
    CloseHandle(impl_->pi.hProcess);
    CloseHandle(impl_->pi.hThread);
  }
  if (impl_->readPipe) CloseHandle(impl_->readPipe);
}

bool Child::Started() const { return impl_->pi.hProcess != nullptr; }

unsigned long Child::StartError() const { return impl_->startError; }

int Child::Wait(std::chrono::milliseconds timeout) {
  if (!Started()) return -1;
  if (impl_->status >= 0) return impl_->status;
  if (WaitForSingleObject(impl_->pi.hProcess, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  GetExitCodeProcess(impl_->pi.hProcess, &code);
  impl_->status = static_cast<int>(code);
  return impl_->status;
}

bool Child::ReadLine(std::string& line, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const std::size_t nl = impl_->buffer.find('\n');
    if (nl != std::string::npos) {
      line = impl_->buffer.substr(0, nl);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      impl_->buffer.erase(0, nl + 1);
      return true;
    }
    if (!impl_->readPipe || std::chrono::steady_clock::now() >= deadline) return false;
    DWORD available = 0;
    if (!PeekNamedPipe(impl_->readPipe, nullptr, 0, nullptr, &available, nullptr)) return false;  // ended
    if (available == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    char chunk[4096];
    DWORD n = 0;
    if (!ReadFile(impl_->readPipe, chunk, std::min<DWORD>(available, sizeof chunk), &n, nullptr) || n == 0)
      return false;
    impl_->buffer.append(chunk, n);
  }
}

RunResult RunProgram(const std::vector<std::string>& argv, const std::string& cwd) {
  const std::string dir = Utf8(std::filesystem::temp_directory_path().wstring());
  static std::mt19937 random{std::random_device{}()};
  const std::string stem = dir + "\\tovamo-run-" + std::to_string(random());
  RunResult r;
  {
    Child child(argv, cwd, stem + ".out", stem + ".err");
    r.status = child.Wait(std::chrono::seconds(120));
  }
  r.out = ReadFileBytes(stem + ".out");
  r.err = ReadFileBytes(stem + ".err");
  DeleteFileW(Wide(stem + ".out").c_str());
  DeleteFileW(Wide(stem + ".err").c_str());
  return r;
}

namespace {

std::vector<std::string> ProbeArguments(const ProbeOptions& o) {
  std::vector<std::string> argv = {ProgramPath("winprobe.exe"),
                                   "--rect",
                                   std::to_string(o.left) + "," + std::to_string(o.top) + "," +
                                       std::to_string(o.width) + "," + std::to_string(o.height),
                                   "--title",
                                   o.titleUtf8,
                                   "--show",
                                   o.show,
                                   "--timeout",
                                   "120"};
  if (o.frame) argv.push_back("--frame");
  if (!o.fill.empty()) argv.insert(argv.end(), {"--fill", o.fill});
  if (!o.bitmap.empty())
    argv.insert(argv.end(), {"--bitmap", o.bitmap + "," + std::to_string(o.bitmapX) + "," + std::to_string(o.bitmapY)});
  return argv;
}

}  // namespace

// The probe's own messages go to this program's standard error.
Probe::Probe(const ProbeOptions& o) : child_(ProbeArguments(o), {}, {}, "-") {
  std::string line;
  while (child_.ReadLine(line, std::chrono::seconds(20))) {
    if (line.rfind("ready ", 0) == 0) {
      ready_ = std::sscanf(line.c_str(), "ready %d %d", &insideLeft_, &insideTop_) == 2;
      break;
    }
  }
  // A test that finds no probe says why (its own message is only "Ready() is false").
  if (!child_.Started()) {
    std::fprintf(stderr, "winprobe did not start (Windows error %lu)\n", child_.StartError());
  } else if (!ready_) {
    const int status = child_.Wait(std::chrono::milliseconds(0));
    if (status >= 0)
      std::fprintf(stderr, "winprobe ended with status %d before it was ready\n", status);
    else
      std::fprintf(stderr, "winprobe was not ready within 20 s\n");
  }
}

std::vector<std::string> Probe::Lines(const std::string& untilPrefix, std::chrono::milliseconds timeout,
                                      std::chrono::milliseconds settle) {
  std::vector<std::string> lines;
  std::string line;
  if (!untilPrefix.empty()) {
    while (child_.ReadLine(line, timeout)) {
      lines.push_back(line);
      if (line.rfind(untilPrefix, 0) == 0) break;
    }
  }
  while (child_.ReadLine(line, settle)) lines.push_back(line);
  return lines;
}

void PressCtrl(bool right, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = VK_CONTROL;
  input.ki.wScan = 0x1D;
  input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (right ? KEYEVENTF_EXTENDEDKEY : 0);
  SendInput(1, &input, sizeof input);
}

void Settle(std::chrono::milliseconds time) { std::this_thread::sleep_for(time); }

TempDir::TempDir() {
  std::random_device random;
  const auto base = std::filesystem::temp_directory_path();
  for (;;) {
    const auto candidate = base / ("tovamo-wine-" + std::to_string(random()));
    if (std::filesystem::create_directory(candidate)) {
      path_ = Utf8(candidate.wstring());
      break;
    }
  }
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(Wide(path_)), ignored);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
  const std::string full = path_ + "\\" + name;
  std::ofstream(std::filesystem::path(Wide(full)), std::ios::binary) << bytes;
  return full;
}

void TempDir::MakeFolder(const std::string& name) const {
  std::filesystem::create_directory(std::filesystem::path(Wide(path_ + "\\" + name)));
}

CurrentFolder::CurrentFolder(const std::string& path) : previous_(std::filesystem::current_path().wstring()) {
  SetCurrentDirectoryW(Wide(path).c_str());
}

CurrentFolder::~CurrentFolder() { SetCurrentDirectoryW(previous_.c_str()); }

}  // namespace winetest
