// The X server going away while an image command runs: while it captures the screen,
// while it searches, or between its move and its click. The run ends as with any other
// command: the block so far with "Lost the connection to the display", exit status 4,
// never a success, never the search's own failure, and no line of Xlib's own.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "X11TestUtil.h"
#include "desktop/Desktop.h"
#include "desktop/TemplateMatcher.h"
#include "desktop/X11Desktop.h"
#include "engine/ScriptRun.h"
#include "sjis/Trace.h"
#include "support/Bitmap.h"
#include "support/Pictures.h"

namespace {

using x11test::Block;
using x11test::Child;

const std::string kLost = "エラーが発生しました: Lost the connection to the display";

// ---------------------------------------------------------------- pictures

// Noise that the same seed always gives again.
desktop::Image Noise(int width, int height, std::uint32_t seed) {
  desktop::Image image;
  image.Resize(width, height);
  for (std::uint8_t& byte : image.pixels) {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    byte = static_cast<std::uint8_t>(seed >> 24);
  }
  return image;
}

// Every byte a little off: still found far above any threshold, but no longer a pixel
// copy, so the search scores the whole screen instead of stopping at the first copy.
desktop::Image Blurred(desktop::Image image) {
  for (std::uint8_t& byte : image.pixels) byte = static_cast<std::uint8_t>(byte < 128 ? byte + 3 : byte - 3);
  return image;
}

void WriteBmp(const std::string& path, const desktop::Image& image) { test::WriteBytes(path, test::Bitmap24Of(image)); }

// ---------------------------------------------------------------- the server

// A server of the test's own, with a picture tiled over its root window; killed at the
// moment the test chooses. It keeps its state when its last client leaves, so that
// the picture stays without a connection of the test's, which would break with it.
class DoomedServer {
 public:
  DoomedServer(const std::string& size, const desktop::Image& picture)
      : server_({"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-noreset", "-screen", "0", size + "x24"}, {},
                test::Sink::Pipe(), test::Sink::Discard()) {
    std::string number;
    if (!server_.ReadLine(number, x11test::kEventTimeout)) {
      ADD_FAILURE() << "Xvfb did not start";
      return;
    }
    name_ = ":" + number;
    shown_ = ShowOnRoot(picture);
  }
  explicit operator bool() const { return shown_; }
  const std::string& Name() const { return name_; }

  // Returns once the server is gone: every connection to it is closed.
  void Kill() {
    server_.Signal(SIGKILL);
    server_.Wait();
  }

 private:
  bool ShowOnRoot(const desktop::Image& picture) const {
    test::DisplayPtr display(XOpenDisplay(name_.c_str()));
    if (!display) return false;
    Display* d = display.get();
    if (DefaultDepth(d, DefaultScreen(d)) != 24) return false;
    std::vector<char> data(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4);
    for (std::size_t i = 0, n = data.size() / 4; i < n; ++i)
      for (std::size_t c = 0; c < 3; ++c) data[i * 4 + c] = static_cast<char>(picture.pixels[i * 3 + c]);
    XImage* image = XCreateImage(d, DefaultVisual(d, DefaultScreen(d)), 24, ZPixmap, 0, data.data(),
                                 static_cast<unsigned>(picture.width), static_cast<unsigned>(picture.height), 32, 0);
    if (!image) return false;
    const Window root = DefaultRootWindow(d);
    const Pixmap pixmap =
        XCreatePixmap(d, root, static_cast<unsigned>(picture.width), static_cast<unsigned>(picture.height), 24);
    const GC gc = XCreateGC(d, pixmap, 0, nullptr);
    XPutImage(d, pixmap, gc, image, 0, 0, 0, 0, static_cast<unsigned>(picture.width),
              static_cast<unsigned>(picture.height));
    image->data = nullptr;  // the vector's
    XDestroyImage(image);
    XFreeGC(d, gc);
    XSetWindowBackgroundPixmap(d, root, pixmap);
    XFreePixmap(d, pixmap);
    XClearWindow(d, root);
    XSync(d, False);
    return true;
  }

  Child server_;
  std::string name_;
  bool shown_ = false;
};

// The picture on the screens; Images\1.bmp is found on it (through the correlation, not
// as a pixel copy), Images\2.bmp is not; Images\3.bmp is a pixel copy of a piece of it.
const desktop::Image& Picture() {
  static const desktop::Image picture = Noise(300, 200, 7);
  return picture;
}

void WriteTemplates(const x11test::TempDir& dir) {
  std::filesystem::create_directory(dir.File("Images"));
  WriteBmp(dir.File("Images/1.bmp"), Blurred(test::Cut(Picture(), 40, 50, 64, 64)));
  WriteBmp(dir.File("Images/2.bmp"), Noise(64, 64, 99));
  WriteBmp(dir.File("Images/3.bmp"), test::Cut(Picture(), 120, 30, 48, 40));
}

// The lines Xlib writes by itself: its fatal I/O error and its missing extension.
bool HasXlibLine(const std::string& err) {
  return err.find("XIO:") != std::string::npos || err.find("X connection to") != std::string::npos ||
         err.find("Xlib:") != std::string::npos;
}

// What an image command's run log says, by its keyword.
std::string RunLog(const std::string& keyword, int image) {
  const std::string path = "Images\\" + std::to_string(image) + ".bmp";
  if (keyword == "IMG") return path + "を検索し、移動(マッチしない場合は無視)\n";
  if (keyword == "IMG_F") return path + "を検索し、移動\n";
  if (keyword == "IMG_CLK") return path + "を検索し、クリック(マッチしない場合は無視)\n";
  if (keyword == "IMG_CLK_F") return path + "を検索し、クリック\n";
  if (keyword == "CHK_IMG") return path + "を検索\n";
  return path + "が無いことを検索\n";  // CHK_NOIMG
}

struct Row {
  const char* keyword;
  int image;  // 1: found; 2: not found; 3: found as a pixel copy
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.keyword << ' ' << row.image; }

std::string Line(const Row& row) {
  return std::string(row.keyword) + " " + std::to_string(row.image) + ",0,0,9999,9999,90.0";
}

// The rows' templates, with the server alive: 1 and 3 are on the screen, 2 is not.
TEST(LostDisplayPictures, HoldWhatTheRowsSay) {
  x11test::TempDir dir;
  WriteTemplates(dir);
  dir.WriteText("s.dat", Line({"IMG_F", 1}) + "\n" + Line({"IMG_F", 3}) + "\n" + Line({"CHK_NOIMG", 2}) + "\n");
  DoomedServer server("800x600", Picture());
  ASSERT_TRUE(server) << "the picture could not be shown";
  const x11test::RunResult r =
      x11test::RunProgram({TOVAMO_RUN_PATH, "s.dat"}, {dir.Path(), {}, {{"DISPLAY", server.Name()}}}, dir.Path());
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

// ---------------------------------------------------------------- tovamo-run, killed while it searches

// A screen large enough that its search lasts far longer than the test takes to see
// the search begin and to kill the server.
constexpr const char* kLargeScreen = "1920x1080";

class LostDuringSearch : public ::testing::TestWithParam<Row> {};

TEST_P(LostDuringSearch, EndsTheRunWithTheLostDisplayAndExitFour) {
  x11test::TempDir dir;
  WriteTemplates(dir);
  dir.WriteText("s.dat", Line(GetParam()) + "\n");
  DoomedServer server(kLargeScreen, Picture());
  ASSERT_TRUE(server) << "the picture could not be shown";
  const std::string err = dir.File(".err");
  Child run({TOVAMO_RUN_PATH, "s.dat"}, {dir.Path(), {}, {{"DISPLAY", server.Name()}}}, dir.File(".out"), err);
  ASSERT_TRUE(run.Started());
  // The trace "matching.." comes right before the search, "end" right after it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (x11test::ReadBytes(err).find("matching..") == std::string::npos) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the search did not begin:\n" << x11test::ReadBytes(err);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Held still while the server dies, so that the search cannot end meanwhile however
  // slowly the server goes. A trace without "end" after the server's death proves that
  // it died during the search.
  run.Signal(SIGSTOP);
  server.Kill();
  const bool searching = x11test::ReadBytes(err).find("matching..end") == std::string::npos;
  run.Signal(SIGCONT);
  ASSERT_TRUE(searching) << "the search was over before the server went away";

  EXPECT_EQ(run.Wait(), 4);
  EXPECT_EQ(x11test::ReadBytes(dir.File(".out")), Block("s.dat", RunLog(GetParam().keyword, GetParam().image) + kLost));
  const std::string trace = x11test::ReadBytes(err);
  EXPECT_NE(trace.find("error: Lost the connection to the display\n"), std::string::npos) << trace;
  EXPECT_FALSE(HasXlibLine(trace)) << trace;
}

INSTANTIATE_TEST_SUITE_P(EveryImageCommand, LostDuringSearch,
                         ::testing::Values(Row{"IMG", 1}, Row{"IMG", 2}, Row{"IMG_F", 1}, Row{"IMG_F", 2},
                                           Row{"IMG_CLK", 1}, Row{"IMG_CLK", 2}, Row{"IMG_CLK_F", 1},
                                           Row{"IMG_CLK_F", 2}, Row{"CHK_IMG", 1}, Row{"CHK_IMG", 2},
                                           Row{"CHK_NOIMG", 1}, Row{"CHK_NOIMG", 2}));

// ---------------------------------------------------------------- the engine, killed at a chosen call

// The desktop of a doomed server, passed through call by call; the server is killed
// right before the chosen call reaches it. The run's abort follows the real desktop's.
class KillingDesktop final : public desktop::Desktop {
 public:
  enum class At {
    Capture,   // the screen capture
    NextCall,  // the first call after the capture: the search is over by then
    Press,     // the press of a click, after the move
  };
  KillingDesktop(std::unique_ptr<desktop::Desktop> real, DoomedServer& server, At at)
      : real_(std::move(real)), server_(server), at_(at) {}

  bool Killed() const { return killed_; }
  // Ends the real desktop, as a program does at its end: a call like any other.
  void Close() {
    Before(false);
    real_.reset();
  }

  int GetSystemMetrics(int index) override { return real_->GetSystemMetrics(index); }
  bool IsKeyDown(std::uint8_t vk) override {
    Before(false);
    return Mirror(real_->IsKeyDown(vk));
  }
  void Sleep(std::uint32_t milliseconds) override {
    Before(false);
    real_->Sleep(milliseconds);
    Mirror(0);
  }
  std::vector<desktop::TopLevelWindow> EnumTopLevelWindows() override {
    Before(false);
    return Mirror(real_->EnumTopLevelWindows());
  }
  bool IsIconic(desktop::WindowId window) override {
    Before(false);
    return Mirror(real_->IsIconic(window));
  }
  bool GetWindowRect(desktop::WindowId window, desktop::Rect& out) override {
    Before(false);
    return Mirror(real_->GetWindowRect(window, out));
  }
  void CheckConnection() override {
    Before(false);
    real_->CheckConnection();
    Mirror(0);
  }
  bool CaptureScreen(int left, int top, int width, int height, desktop::Image& out) override {
    if (at_ == At::Capture) KillOnce();
    Before(false);
    const bool captured = Mirror(real_->CaptureScreen(left, top, width, height, out));
    captured_ = true;
    return captured;
  }

 protected:
  void SendMouse(std::uint32_t flags, std::uint32_t dx, std::uint32_t dy) override {
    Before(flags & desktop::MOUSE_LEFTDOWN);
    real_->MouseEvent(flags, dx, dy);
    Mirror(0);
  }
  void SendKey(std::uint8_t vk, bool up) override {
    Before(false);
    real_->KeyEvent(vk, up);
    Mirror(0);
  }
  void SendChar(char32_t c) override {
    Before(false);
    real_->TypeText(std::u32string_view(&c, 1));
    Mirror(0);
  }

 private:
  void Before(bool press) {
    if ((at_ == At::NextCall && captured_) || (at_ == At::Press && press)) KillOnce();
  }
  void KillOnce() {
    if (killed_) return;
    killed_ = true;
    server_.Kill();
  }
  template <typename T>
  T Mirror(T value) {
    if (const int reason = real_->AbortReason(); reason != desktop::kNotAborted) RequestAbort(reason);
    return value;
  }

  std::unique_ptr<desktop::Desktop> real_;
  DoomedServer& server_;
  At at_;
  bool captured_ = false;
  bool killed_ = false;
};

// Standard error goes to a file while this lives: Xlib writes its lines there.
class StderrToFile {
 public:
  explicit StderrToFile(const std::string& path) : saved_(dup(STDERR_FILENO)) {
    std::fflush(stderr);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file) {
      dup2(fileno(file), STDERR_FILENO);
      std::fclose(file);
    }
  }
  ~StderrToFile() {
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  StderrToFile(const StderrToFile&) = delete;
  StderrToFile& operator=(const StderrToFile&) = delete;

 private:
  int saved_;
};

// The scripts name their templates relative to the current folder.
class InFolder {
 public:
  explicit InFolder(const std::string& path) : home_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~InFolder() { std::filesystem::current_path(home_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::filesystem::path home_;
};

struct EngineRow {
  Row row;
  KillingDesktop::At at;
};

void PrintTo(const EngineRow& r, std::ostream* os) {
  PrintTo(r.row, os);
  *os << (r.at == KillingDesktop::At::Capture    ? " at the capture"
          : r.at == KillingDesktop::At::NextCall ? " after the search"
                                                 : " at the press");
}

class LostAtACall : public ::testing::TestWithParam<EngineRow> {};
using At = KillingDesktop::At;

TEST_P(LostAtACall, EndsTheLineWithTheLostDisplay) {
  const Row row = GetParam().row;
  x11test::TempDir dir;
  WriteTemplates(dir);
  dir.WriteText("s.dat", Line(row) + "\n");
  DoomedServer server("800x600", Picture());
  ASSERT_TRUE(server) << "the picture could not be shown";
  setenv("DISPLAY", server.Name().c_str(), 1);
  std::string error;
  std::unique_ptr<desktop::Desktop> real = desktop::OpenX11Desktop(error);
  ASSERT_TRUE(real) << error;
  KillingDesktop desk(std::move(real), server, GetParam().at);
  desktop::TemplateMatcher matcher;
  ScriptRunResult run;
  std::string traced;
  {
    trace::Capture traces;
    InFolder inside(dir.Path());
    StderrToFile err(dir.File(".err"));
    run = RunScriptFileWith(desk, "s.dat", &matcher);
    desk.ReleaseHeld();
    desk.Close();
    traced = sjis::ToUtf8(traces.Text());
  }
  ASSERT_TRUE(desk.Killed()) << "the run never got to the call";
  // What a lost display shows is nothing to search.
  if (GetParam().at == At::Capture) {
    EXPECT_EQ(traced.find("matching.."), std::string::npos) << traced;
  }
  EXPECT_LT(run.result, 0);
  EXPECT_EQ(run.errorText, "Lost the connection to the display");
  EXPECT_EQ(sjis::ToUtf8(run.block), Block("s.dat", RunLog(row.keyword, row.image) + kLost));
  EXPECT_EQ(desk.AbortReason(), desktop::kDisplayLost);
  const std::string err = x11test::ReadBytes(dir.File(".err"));
  EXPECT_FALSE(HasXlibLine(err)) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, LostAtACall,
    ::testing::Values(EngineRow{{"IMG_F", 3}, At::Capture}, EngineRow{{"IMG", 2}, At::Capture},
                      EngineRow{{"CHK_NOIMG", 2}, At::Capture}, EngineRow{{"CHK_IMG", 3}, At::Capture},
                      EngineRow{{"IMG", 3}, At::NextCall}, EngineRow{{"IMG_F", 2}, At::NextCall},
                      EngineRow{{"CHK_IMG", 3}, At::NextCall}, EngineRow{{"CHK_NOIMG", 2}, At::NextCall},
                      EngineRow{{"IMG_CLK", 3}, At::Press}, EngineRow{{"IMG_CLK_F", 3}, At::Press}));

}  // namespace
