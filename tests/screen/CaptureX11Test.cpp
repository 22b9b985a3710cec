// Screen capture on a real X server: a window shows a known pattern at a known place, and
// the captured pixels are checked one by one. A second server without MIT-SHM takes the
// plain XGetImage path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "XTestWindows.h"
#include "desktop/X11Desktop.h"
#include "engine/EventMaker.h"
#include "sjis/Sjis.h"
#include "sjis/Trace.h"
#include "support/Process.h"

namespace {

using xtest::PictureWindow;

// Opens the desktop on the named display, whatever $DISPLAY says.
std::unique_ptr<desktop::Desktop> OpenDesktopOn(const std::string& name) {
  const char* old = std::getenv("DISPLAY");
  const std::string previous = old ? old : "";
  setenv("DISPLAY", name.c_str(), 1);
  std::string error;
  auto desk = desktop::OpenX11Desktop(error);
  setenv("DISPLAY", previous.c_str(), 1);
  EXPECT_TRUE(desk) << error;
  return desk;
}

bool HasExtension(Display* d, const char* name) {
  int opcode = 0, event = 0, error = 0;
  return XQueryExtension(d, name, &opcode, &event, &error);
}

// What the capture of (left, top, w, h) must hold at (x, y), given a pattern window at
// (wx, wy) of ww x wh on a screen of sw x sh: the pattern, black off the screen, and
// anything (-1) where the root window shows.
int Expected(int sx, int sy, int wx, int wy, int ww, int wh, int sw, int sh, int channel) {
  if (sx < 0 || sy < 0 || sx >= sw || sy >= sh) return 0;
  if (sx < wx || sy < wy || sx >= wx + ww || sy >= wy + wh) return -1;
  std::uint8_t bgr[3];
  xtest::PatternPixel(sx - wx, sy - wy, bgr[0], bgr[1], bgr[2]);
  return bgr[channel];
}

// Checks every pixel of a capture; returns how many were known and checked.
int CheckCapture(const desktop::Image& image, int left, int top, int wx, int wy, int ww, int wh, int sw, int sh) {
  int checked = 0;
  int mismatches = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      for (int c = 0; c < 3; ++c) {
        const int expected = Expected(left + x, top + y, wx, wy, ww, wh, sw, sh, c);
        if (expected < 0) continue;
        ++checked;
        if (image.Row(y)[x * 3 + c] != expected && ++mismatches <= 5)
          ADD_FAILURE() << "pixel " << x << "," << y << " channel " << c << ": " << int(image.Row(y)[x * 3 + c])
                        << " instead of " << expected;
      }
  EXPECT_EQ(mismatches, 0);
  return checked;
}

struct CaptureCase {
  const char* name;
  int wx, wy, ww, wh;            // the pattern window; a negative x or y counts from the right or bottom edge
  int left, top, width, height;  // the rectangle captured
  bool fromBottomRight;          // left and top count from the screen's right and bottom edges
};

void PrintTo(const CaptureCase& c, std::ostream* os) { *os << c.name; }

class Capture : public ::testing::TestWithParam<CaptureCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display) << "no X display";
    d = display.get();
    sw = DisplayWidth(d, DefaultScreen(d));
    sh = DisplayHeight(d, DefaultScreen(d));
    desk = OpenDesktopOn(DisplayString(d));
    ASSERT_TRUE(desk);
  }

  xtest::DisplayPtr display{XOpenDisplay(nullptr)};
  Display* d = nullptr;
  int sw = 0;
  int sh = 0;
  std::unique_ptr<desktop::Desktop> desk;
};

TEST_P(Capture, HoldsTheScreenPixelsInBgrTopRowFirstAndBlackOffTheScreen) {
  const CaptureCase& c = GetParam();
  const int wx = c.wx < 0 ? sw + c.wx : c.wx;
  const int wy = c.wy < 0 ? sh + c.wy : c.wy;
  const int left = c.fromBottomRight ? sw + c.left : c.left;
  const int top = c.fromBottomRight ? sh + c.top : c.top;
  PictureWindow window(d, wx, wy, xtest::PatternImage(c.ww, c.wh));
  ASSERT_TRUE(window.Shown());
  desktop::Image image;
  ASSERT_TRUE(desk->CaptureScreen(left, top, c.width, c.height, image));
  ASSERT_EQ(image.width, c.width);
  ASSERT_EQ(image.height, c.height);
  ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(c.width * c.height * 3));
  EXPECT_GT(CheckCapture(image, left, top, wx, wy, c.ww, c.wh, sw, sh), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Capture,
    ::testing::Values(CaptureCase{"inside_a_window", 100, 100, 300, 200, 100, 100, 200, 100, false},
                      CaptureCase{"offset_into_the_window", 100, 100, 300, 200, 150, 120, 50, 40, false},
                      CaptureCase{"one_pixel", 100, 100, 300, 200, 399, 299, 1, 1, false},
                      CaptureCase{"past_the_bottom_right", -120, -80, 120, 80, -120, -80, 300, 200, true},
                      CaptureCase{"before_the_top_left", 0, 0, 100, 80, -50, -30, 150, 110, false},
                      CaptureCase{"wholly_right_of_the_screen", 0, 0, 100, 80, 10, 0, 20, 20, true},
                      CaptureCase{"wholly_above_the_screen", 0, 0, 100, 80, -100, -100, 50, 50, false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(Capture, TheEngineCutsOnlyTheSizeToTheScreen) {
  PictureWindow window(d, 100, 100, xtest::PatternImage(300, 200));
  ASSERT_TRUE(window.Shown());
  CEvent_Maker engine(*desk);
  desktop::Image image;
  trace::Capture traces;
  ASSERT_TRUE(engine.CaptureScreenRect(image, {100, 100, 300, 200}));
  EXPECT_EQ(traces.Text(), sjis::FromUtf8("画像サイズ: 200, 100\n"));
  EXPECT_EQ(CheckCapture(image, 100, 100, 100, 100, 300, 200, sw, sh), 200 * 100 * 3);

  traces.Clear();
  ASSERT_TRUE(engine.CaptureScreenRect(image, {100, 50, 9999, 9999}));
  EXPECT_EQ(traces.Text(), sjis::FromUtf8("画像サイズ: " + std::to_string(sw) + ", " + std::to_string(sh) + "\n"));
  ASSERT_EQ(image.width, sw);
  ASSERT_EQ(image.height, sh);
  CheckCapture(image, 100, 50, 100, 100, 300, 200, sw, sh);

  EXPECT_FALSE(desk->CaptureScreen(0, 0, 0, 10, image));
  EXPECT_FALSE(desk->CaptureScreen(0, 0, 10, -1, image));
}

TEST_F(Capture, StaysRightWhileItsBufferGrowsAndShrinks) {
  PictureWindow window(d, 200, 150, xtest::PatternImage(400, 300));
  ASSERT_TRUE(window.Shown());
  desktop::Image image;
  const int rects[][4] = {{210, 160, 10, 10}, {0, 0, sw, sh}, {250, 200, 300, 200}, {199, 149, 402, 302}};
  for (const auto& r : rects) {
    ASSERT_TRUE(desk->CaptureScreen(r[0], r[1], r[2], r[3], image));
    ASSERT_EQ(image.width, r[2]);
    CheckCapture(image, r[0], r[1], 200, 150, 400, 300, sw, sh);
  }
}

// A private Xvfb of the given screen (without MIT-SHM unless asked), stopped with the
// object. It takes a display number far above the ones that the test servers pick from
// the bottom, so that two servers starting at the same moment cannot end up sharing one.
class PrivateServer {
 public:
  explicit PrivateServer(const char* screen = "800x600x24", bool shm = false) {
    for (int attempt = 0; attempt < 5 && !display_; ++attempt) {
      const std::string name = ":" + std::to_string(300 + (getpid() * 7 + attempt * 131) % 600);
      std::vector<std::string> argv = {"Xvfb", name, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
      if (!shm) argv.insert(argv.end(), {"-extension", "MIT-SHM"});
      server_ = std::make_unique<test::Child>(argv, test::ChildOptions{}, test::Sink::Discard(), test::Sink::Discard());
      xtest::WaitUntil([&] {
        display_.reset(XOpenDisplay(name.c_str()));
        // A server that gave up had the number taken.
        return display_ || server_->Exited();
      });
      if (display_)
        name_ = name;
      else
        server_.reset();
    }
  }
  ~PrivateServer() {
    display_.reset();
    server_.reset();
  }
  PrivateServer(const PrivateServer&) = delete;
  PrivateServer& operator=(const PrivateServer&) = delete;

  const std::string& Name() const { return name_; }
  Display* Connection() const { return display_.get(); }

 private:
  std::unique_ptr<test::Child> server_;
  std::string name_;
  xtest::DisplayPtr display_;
};

TEST_F(Capture, WithoutSharedMemoryGivesTheSameBytes) {
  PrivateServer server;
  ASSERT_TRUE(server.Connection()) << "Xvfb did not start";
  Display* plain = server.Connection();
  ASSERT_TRUE(HasExtension(d, "MIT-SHM"));
  ASSERT_FALSE(HasExtension(plain, "MIT-SHM"));
  const int pw = DisplayWidth(plain, DefaultScreen(plain));
  const int ph = DisplayHeight(plain, DefaultScreen(plain));
  ASSERT_EQ(pw, 800);
  auto plainDesk = OpenDesktopOn(server.Name());
  ASSERT_TRUE(plainDesk);

  PictureWindow shown(d, 60, 40, xtest::PatternImage(250, 150));
  PictureWindow shownPlain(plain, 60, 40, xtest::PatternImage(250, 150));
  ASSERT_TRUE(shown.Shown());
  ASSERT_TRUE(shownPlain.Shown());
  const int rects[][4] = {{60, 40, 250, 150}, {100, 90, 30, 20}, {-20, -10, 200, 100}, {pw - 50, ph - 40, 90, 70}};
  for (const auto& r : rects) {
    desktop::Image viaShm, viaGetImage;
    ASSERT_TRUE(desk->CaptureScreen(r[0], r[1], r[2], r[3], viaShm));
    ASSERT_TRUE(plainDesk->CaptureScreen(r[0], r[1], r[2], r[3], viaGetImage));
    CheckCapture(viaShm, r[0], r[1], 60, 40, 250, 150, sw, sh);
    CheckCapture(viaGetImage, r[0], r[1], 60, 40, 250, 150, pw, ph);
    // Where both show the same window, the two paths agree byte for byte.
    if (r[0] >= 60 && r[1] >= 40 && r[0] + r[2] <= 310 && r[1] + r[3] <= 190) {
      EXPECT_TRUE(viaShm.pixels == viaGetImage.pixels) << r[0] << "," << r[1];
    }
  }
}

// A depth-8 screen holds colormap indices, not colours: the capture shows the colours
// they stand for, through either path, so that a search sees what is on the screen
// rather than a black picture (in which CHK_NOIMG would always pass).
TEST_F(Capture, AnIndexedScreenIsReadThroughItsColormap) {
  for (const bool shm : {false, true}) {
    PrivateServer server("640x480x8", shm);
    ASSERT_TRUE(server.Connection()) << "Xvfb did not start";
    Display* p = server.Connection();
    const int screen = DefaultScreen(p);
    ASSERT_EQ(DefaultDepth(p, screen), 8);
    ASSERT_EQ(DefaultVisual(p, screen)->c_class, PseudoColor);
    ASSERT_EQ(HasExtension(p, "MIT-SHM"), shm);
    auto desk8 = OpenDesktopOn(server.Name());
    ASSERT_TRUE(desk8);

    const struct {
      int x, y;
      unsigned short r, g, b;
    } patches[] = {
        {20, 30, 0xFFFF, 0x8000, 0x0000}, {200, 100, 0x0000, 0x4000, 0xC000}, {400, 300, 0xFFFF, 0xFFFF, 0xFFFF}};
    std::vector<std::unique_ptr<xtest::TestWindow>> windows;
    for (const auto& patch : patches) {
      XColor color{};
      color.red = patch.r;
      color.green = patch.g;
      color.blue = patch.b;
      ASSERT_TRUE(XAllocColor(p, DefaultColormap(p, screen), &color));
      auto window = std::make_unique<xtest::TestWindow>(p, patch.x, patch.y, 50, 40, /*overrideRedirect=*/true);
      XSetWindowBackground(p, window->id(), color.pixel);
      ASSERT_TRUE(window->MapViewable());
      XClearWindow(p, window->id());
      windows.push_back(std::move(window));
    }
    XSync(p, False);
    desktop::Image image;
    ASSERT_TRUE(desk8->CaptureScreen(0, 0, 640, 480, image));
    for (const auto& patch : patches) {
      for (const auto& [x, y] : {std::pair{patch.x, patch.y}, std::pair{patch.x + 49, patch.y + 39}}) {
        const std::uint8_t* pixel = image.Row(y) + x * 3;
        EXPECT_EQ(pixel[0], patch.b >> 8) << shm << " " << x << "," << y;
        EXPECT_EQ(pixel[1], patch.g >> 8) << shm << " " << x << "," << y;
        EXPECT_EQ(pixel[2], patch.r >> 8) << shm << " " << x << "," << y;
      }
    }
  }
}

}  // namespace
