// The search commands end to end: scripts run by tovamo-run against windows and
// bitmaps that the test puts on a real X screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <string>

#include "XTestWindows.h"
#include "sjis/Sjis.h"
#include "support/Pictures.h"
#include "support/Process.h"
#include "support/ScratchFolder.h"

namespace {

using xtest::PictureWindow;
using xtest::TestWindow;

using test::RunResult;  // out: the log blocks, UTF-8

// A working folder with an Images folder; scripts run there with tovamo-run.
class Workdir {
 public:
  Workdir() { std::filesystem::create_directory(folder_.Path() + "/Images"); }

  void SaveImage(int n, const desktop::Image& image) const {
    const cv::Mat view(image.height, image.width, CV_8UC3, const_cast<std::uint8_t*>(image.pixels.data()));
    ASSERT_TRUE(cv::imwrite(folder_.Path() + "/Images/" + std::to_string(n) + ".bmp", view));
  }
  // Runs one script, given in UTF-8 and written in CP932 as script files are.
  RunResult Run(const std::string& name, const std::string& utf8Lines) const {
    std::ofstream(folder_.Path() + "/" + name, std::ios::binary) << sjis::FromUtf8(utf8Lines);
    const RunResult result = test::RunProgram({TOVAMO_RUN_PATH, name}, {folder_.Path(), {}, {}}, folder_.Path());
    std::filesystem::remove(folder_.Path() + "/" + name);
    return result;
  }

 private:
  test::ScratchFolder folder_;
};

desktop::Image Noise(int width, int height, unsigned seed) {
  desktop::Image image;
  image.Resize(width, height);
  cv::RNG(seed).fill(cv::Mat(height, width, CV_8UC3, image.pixels.data()), cv::RNG::UNIFORM, 0, 256);
  return image;
}

// The block tovamo-run prints for a script (it prints UTF-8).
std::string Block(const std::string& name, const std::string& runLog, const char* errorText = nullptr) {
  std::string block = "-----" + name + "実行開始-----\n" + runLog;
  if (errorText) block += std::string("エラーが発生しました: ") + errorText;
  return block + "-----" + name + "実行完了-----\n";
}

struct SearchCommands : ::testing::Test {
  xtest::DisplayPtr display{XOpenDisplay(nullptr)};
  Display* d = nullptr;
  Workdir dir;

  void SetUp() override {
    ASSERT_TRUE(display) << "no X display";
    d = display.get();
  }
  std::pair<int, int> Pointer() const {
    Window root = 0, child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(d, DefaultRootWindow(d), &root, &child, &x, &y, &wx, &wy, &mask);
    return {x, y};
  }
};

TEST_F(SearchCommands, ImgFMovesThePointerToTheCentreOfTheBitmapOnScreen) {
  const desktop::Image picture = Noise(200, 150, 1);
  PictureWindow window(d, 500, 300, picture);
  ASSERT_TRUE(window.Shown());
  dir.SaveImage(1, test::Cut(picture, 37, 41, 41, 31));
  XWarpPointer(d, 0, DefaultRootWindow(d), 0, 0, 0, 0, 5, 5);
  XSync(d, False);

  const RunResult run = dir.Run("img.dat", "IMG_F 1,0,0,9999,9999,90.0\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, Block("img.dat", "Images\\1.bmpを検索し、移動\n"));
  EXPECT_EQ(Pointer(), std::make_pair(500 + 37 + 20, 300 + 41 + 15));
}

TEST_F(SearchCommands, WindClkClicksTwoPixelsBelowTheMiddleOfTheFramesTopEdge) {
  TestWindow target(d, 600, 400, 301, 200);
  target.SetText("_NET_WM_NAME", "UTF8_STRING", "クリック先");
  target.Undecorate();
  ASSERT_TRUE(target.MapManaged());
  const desktop::Rect frame = target.FrameRect();
  const std::vector<long> extents = xtest::LongProperty(d, target.id(), "_NET_FRAME_EXTENTS");
  ASSERT_LT(extents.at(2), 2) << "the point two pixels below the frame's top must lie inside the window";
  XSync(d, False);

  const RunResult run = dir.Run("clk.dat", "WIND_CLK クリック先\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, Block("clk.dat", "ウィンドウ[クリック先]を検索し、クリック\n"));
  const std::pair<int, int> point((frame.left + frame.right) / 2, frame.top + 2);
  EXPECT_EQ(Pointer(), point);
  XEvent event{};
  ASSERT_TRUE(xtest::WaitUntil([&] { return XCheckTypedWindowEvent(d, target.id(), ButtonPress, &event); }))
      << "no click reached the window";
  EXPECT_EQ(event.xbutton.button, 1u);
  EXPECT_EQ(std::make_pair(event.xbutton.x_root, event.xbutton.y_root), point);
}

// Each failure of a search command, with what the log block shows for it.
struct FailureRow {
  const char* line;
  const char* runLog;
  const char* errorText;
};

void PrintTo(const FailureRow& row, std::ostream* os) { *os << row.line; }

class SearchFailures : public SearchCommands, public ::testing::WithParamInterface<FailureRow> {};

TEST_P(SearchFailures, EndTheScriptWithTheirErrorText) {
  // Images\1.bmp is on the screen, Images\2.bmp is not; one window is open.
  const desktop::Image picture = Noise(160, 120, 2);
  PictureWindow shown(d, 100, 100, picture);
  ASSERT_TRUE(shown.Shown());
  dir.SaveImage(1, test::Cut(picture, 20, 30, 40, 40));
  dir.SaveImage(2, Noise(40, 40, 3));
  TestWindow window(d, 700, 500, 200, 100);
  window.SetText("_NET_WM_NAME", "UTF8_STRING", "開いている窓");
  ASSERT_TRUE(window.MapManaged());

  const RunResult run = dir.Run("f.dat", std::string(GetParam().line) + "\nCLK\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, Block("f.dat", GetParam().runLog, GetParam().errorText));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SearchFailures,
    ::testing::Values(
        FailureRow{"IMG 1,0,0", "", "STRING's ARG ERROR : IMG 1,0,0"},
        FailureRow{"IMG_F 1,0,0,9999,9999", "", "STRING's ARG ERROR : IMG_F 1,0,0,9999,9999"},
        FailureRow{"IMG_CLK_F 1,0,0", "", ""}, FailureRow{"IMG_CLK 1,0,0", "", ""}, FailureRow{"CHK_IMG 1,0,0", "", ""},
        FailureRow{"CHK_NOIMG 1,0,0", "", ""},
        FailureRow{"IMG_CLK_F 2,0,0,9999,9999,90.0", "Images\\2.bmpを検索し、クリック\n", ""},
        FailureRow{"IMG_F 2,0,0,9999,9999,90.0", "Images\\2.bmpを検索し、移動\n", "Can't find Image Images\\2.bmp"},
        FailureRow{"IMG_F 9,0,0,9999,9999,90.0", "Images\\9.bmpを検索し、移動\n", "Can't find Image Images\\9.bmp"},
        FailureRow{"CHK_IMG 2,0,0,9999,9999,90.0", "Images\\2.bmpを検索\n", "Can't find like Images\\2.bmp "},
        FailureRow{"CHK_NOIMG 1,0,0,9999,9999,90.0", "Images\\1.bmpが無いことを検索\n", "Find like Images\\1.bmp "},
        FailureRow{"WIND 閉じている窓", "", "Can't find Window 閉じている窓"},
        FailureRow{"WIND_CLK 閉じている窓", "", "Can't find Window 閉じている窓"},
        FailureRow{"CHK_WIND 閉じている窓", "ウィンドウ[閉じている窓]を検索\n", "Can't find Window 閉じている窓"},
        FailureRow{"CHK_NOWIND 開いている", "ウィンドウ[開いている]が無いことを検索\n", "Find Window 開いている"}));

}  // namespace
