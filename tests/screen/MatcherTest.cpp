// The template matcher on synthetic pictures, alone and through the engine's image
// search with the in-memory desktop. No display needed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "desktop/MemoryDesktop.h"
#include "desktop/TemplateMatcher.h"
#include "engine/EventMaker.h"
#include "sjis/Cp932Literals.h"
#include "sjis/Trace.h"
#include "support/ScratchFolder.h"

namespace {

// Names the instances of a parameterised test after their case.
struct ParamName {
  template <typename Info>
  std::string operator()(const Info& param) const {
    return param.param.name;
  }
};

// A view of the picture's pixels as an OpenCV matrix (no copy).
cv::Mat View(desktop::Image& image) { return cv::Mat(image.height, image.width, CV_8UC3, image.pixels.data()); }

desktop::Image RandomPicture(int width, int height, unsigned seed) {
  desktop::Image image;
  image.Resize(width, height);
  cv::RNG rng(seed);
  rng.fill(View(image), cv::RNG::UNIFORM, 0, 256);
  return image;
}

// A working folder of its own with an Images folder, as the engine expects.
class Workdir {
 public:
  Workdir() { std::filesystem::create_directory("Images"); }

  // Images/<n>.bmp in whatever format OpenCV picks for the extension given.
  static std::string Save(int n, const cv::Mat& image, const std::string& extension = ".bmp") {
    const std::string written = "Images/" + std::to_string(n) + extension;
    EXPECT_TRUE(cv::imwrite(written, image));
    const std::string path = "Images/" + std::to_string(n) + ".bmp";
    if (written != path) std::filesystem::rename(written, path);
    return path;
  }

 private:
  test::ScratchFolder folder_;
  test::CurrentFolder current_{folder_.Path()};
};

struct ImageSearch : ::testing::Test {
  Workdir dir;
  desktop::MemoryDesktop desk{1920, 1080};
  desktop::TemplateMatcher matcher;
  CEvent_Maker engine{desk, &matcher};

  void FillScreenRandom(unsigned seed) {
    cv::RNG rng(seed);
    rng.fill(View(desk.Screen()), cv::RNG::UNIFORM, 0, 256);
  }
  cv::Mat ScreenCrop(int x, int y, int w, int h) { return View(desk.Screen())(cv::Rect(x, y, w, h)).clone(); }
  bool Find(SearchRect rect, const char* file, int& x, int& y, double& score) {
    return engine.FindImageOnScreen(&x, &y, &score, &rect, file);
  }
};

TEST_F(ImageSearch, ReportsTheCentreOfTheOnlyCopyInScreenCoordinates) {
  FillScreenRandom(1);
  Workdir::Save(4, ScreenCrop(500, 300, 41, 20));
  int x = 0, y = 0;
  double score = 0;
  trace::Capture traces;
  ASSERT_TRUE(Find({400, 200, 9999, 9999}, "Images\\4.bmp", x, y, score));
  EXPECT_EQ(x, 520);
  EXPECT_EQ(y, 310);
  EXPECT_NEAR(score, 1.0, 1e-6);
  // The capture keeps its origin and is only cut to the screen's size.
  EXPECT_EQ(traces.Text(),
            "画像サイズ: 1920, 1080\n"
            "matching..end\n"
            "template pos is (100, 100)\n"
            "center   pos is (520, 310)\n"
            "val is 1.000000\n");
}

TEST_F(ImageSearch, TemplateAsLargeAsTheCaptureScoresItsOnePosition) {
  FillScreenRandom(2);
  cv::Mat other = ScreenCrop(1000, 600, 41, 20);
  Workdir::Save(1, ScreenCrop(300, 200, 41, 20));
  Workdir::Save(2, other);
  int x = 0, y = 0;
  double score = 0;
  trace::Capture traces;
  ASSERT_TRUE(Find({300, 200, 341, 220}, "Images\\1.bmp", x, y, score));
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 210);
  EXPECT_NEAR(score, 1.0, 1e-6);

  // Another picture of the same size: the score is the correlation of the two.
  ASSERT_TRUE(Find({300, 200, 341, 220}, "Images\\2.bmp", x, y, score));
  cv::Mat a, b;
  ScreenCrop(300, 200, 41, 20).convertTo(a, CV_64F);
  other.convertTo(b, CV_64F);
  const double expected = a.dot(b) / std::sqrt(a.dot(a) * b.dot(b));
  EXPECT_NEAR(score, expected, 1e-5);
  EXPECT_EQ(x, 320);
}

struct FailureCase {
  const char* name;
  SearchRect rect;
  const char* file;
  const char* traces;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class ImageSearchFailure : public ImageSearch, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ImageSearchFailure, GivesFalseWithItsTraceAndLeavesTheOutputs) {
  FillScreenRandom(3);
  Workdir::Save(1, ScreenCrop(10, 10, 41, 20));
  std::ofstream("Images/5.bmp") << "not a bitmap";
  int x = -7, y = -7;
  double score = -7;
  trace::Capture traces;
  EXPECT_FALSE(Find(GetParam().rect, GetParam().file, x, y, score));
  EXPECT_EQ(traces.Text(), GetParam().traces);
  EXPECT_EQ(x, -7);
  EXPECT_EQ(y, -7);
  EXPECT_EQ(score, -7);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImageSearchFailure,
    ::testing::Values(
        FailureCase{"missing",
                    {0, 0, 9999, 9999},
                    "Images\\9.bmp",
                    "画像サイズ: 1920, 1080\n失敗(Images\\9.bmpが読み込めません)\n"},
        FailureCase{"unreadable",
                    {0, 0, 9999, 9999},
                    "Images\\5.bmp",
                    "画像サイズ: 1920, 1080\n失敗(Images\\5.bmpが読み込めません)\n"},
        FailureCase{
            "wider", {0, 0, 40, 100}, "Images\\1.bmp", "画像サイズ: 40, 100\n失敗(Images\\1.bmpが読み込めません)\n"},
        FailureCase{
            "taller", {0, 0, 100, 19}, "Images\\1.bmp", "画像サイズ: 100, 19\n失敗(Images\\1.bmpが読み込めません)\n"},
        FailureCase{"empty_rect",
                    {500, 500, 500, 900},
                    "Images\\1.bmp",
                    "画像サイズ: 0, 400\n失敗(デスクトップイメージが読み込めません)\n"},
        FailureCase{"inverted_rect",
                    {500, 500, 900, 400},
                    "Images\\1.bmp",
                    "画像サイズ: 400, -100\n失敗(デスクトップイメージが読み込めません)\n"}),
    ParamName());

// Bitmaps that load with one or four channels still match the colour screen.
struct ChannelCase {
  const char* name;
  int code;  // conversion from the screen's BGR to the file's layout
  const char* extension;
};
void PrintTo(const ChannelCase& c, std::ostream* os) { *os << c.name; }

class TemplateChannels : public ImageSearch, public ::testing::WithParamInterface<ChannelCase> {};

TEST_P(TemplateChannels, AreMatchedAsColour) {
  // A grey screen, so that the grey file is an exact copy of the area.
  cv::Mat grey(1080, 1920, CV_8UC1);
  cv::RNG(4).fill(grey, cv::RNG::UNIFORM, 0, 256);
  cv::cvtColor(grey, View(desk.Screen()), cv::COLOR_GRAY2BGR);
  cv::Mat file;
  cv::cvtColor(ScreenCrop(700, 450, 33, 25), file, GetParam().code);
  Workdir::Save(3, file, GetParam().extension);
  int x = 0, y = 0;
  double score = 0;
  trace::Capture traces;
  ASSERT_TRUE(Find({0, 0, 9999, 9999}, "Images\\3.bmp", x, y, score));
  EXPECT_EQ(x, 700 + 16);
  EXPECT_EQ(y, 450 + 12);
  EXPECT_NEAR(score, 1.0, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Cases, TemplateChannels,
                         ::testing::Values(ChannelCase{"grey_bmp", cv::COLOR_BGR2GRAY, ".bmp"},
                                           ChannelCase{"bgra_bmp", cv::COLOR_BGR2BGRA, ".bmp"},
                                           ChannelCase{"bgra_png_named_bmp", cv::COLOR_BGR2BGRA, ".png"}),
                         ParamName());

TEST(TemplateMatcher, MatchesNothingWithoutATemplateOrWhenItDoesNotFit) {
  Workdir dir;
  desktop::TemplateMatcher matcher;
  desktop::Image screen = RandomPicture(50, 40, 9);
  desktop::MatchResult found;
  EXPECT_FALSE(matcher.Match(screen, found));
  Workdir::Save(1, cv::Mat(41, 20, CV_8UC3, cv::Scalar(1, 2, 3)));
  ASSERT_TRUE(matcher.LoadTemplate("Images/1.bmp"));
  EXPECT_EQ(matcher.TemplateWidth(), 20);
  EXPECT_EQ(matcher.TemplateHeight(), 41);
  EXPECT_FALSE(matcher.Match(screen, found));  // 41 rows do not fit into 40
  // A failed load leaves no template behind.
  EXPECT_FALSE(matcher.LoadTemplate("Images/none.bmp"));
  EXPECT_EQ(matcher.TemplateWidth(), 0);
  EXPECT_FALSE(matcher.Match(RandomPicture(100, 100, 9), found));
}

// The hit rule at its edge: a score of exactly 0.75 against thresholds around 75.
struct ThresholdCase {
  const char* line;
  int result;
  const char* errorText;
};
void PrintTo(const ThresholdCase& c, std::ostream* os) { *os << c.line; }

class ThresholdEdge : public ImageSearch, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(ThresholdEdge, HitsOnlyAboveTheThreshold) {
  // Nine of the sixteen pixels under a flat template lit: the correlation is
  // sqrt(9/16) = 0.75, which this arrangement yields exactly in single precision.
  desk.SetScreenSize(64, 48);
  for (const cv::Point p : {cv::Point(0, 0), cv::Point(3, 3), cv::Point(3, 0), cv::Point(0, 3), cv::Point(1, 1),
                            cv::Point(2, 2), cv::Point(2, 1), cv::Point(1, 2), cv::Point(1, 0)})
    desk.SetPixel(20 + p.x, 10 + p.y, 128, 128, 128);
  Workdir::Save(1, cv::Mat(4, 4, CV_8UC3, cv::Scalar::all(255)));
  trace::Capture traces;
  int x = 0, y = 0;
  double score = 0;
  ASSERT_TRUE(Find({0, 0, 64, 48}, "Images\\1.bmp", x, y, score));
  ASSERT_EQ(score, 0.75);
  EXPECT_EQ(engine.ExecuteLine(GetParam().line), GetParam().result);
  EXPECT_EQ(engine.m_errorText, GetParam().errorText);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThresholdEdge,
    ::testing::Values(ThresholdCase{"CHK_IMG 1,0,0,64,48,75", -1, "Can't find like Images\\1.bmp "},
                      ThresholdCase{"CHK_IMG 1,0,0,64,48,74.9", 0, ""},
                      ThresholdCase{"CHK_NOIMG 1,0,0,64,48,75", 0, ""},
                      ThresholdCase{"CHK_NOIMG 1,0,0,64,48,74.9", -1, "Find like Images\\1.bmp "},
                      ThresholdCase{"IMG_F 1,0,0,64,48,75.0", -1, "Can't find Image Images\\1.bmp"},
                      ThresholdCase{"IMG_F 1,0,0,64,48,74.9", 0, ""},
                      // Not a number: the argument error, which leaves CHK_IMG's text empty.
                      ThresholdCase{"CHK_IMG 1,0,0,64,48,nan", -1, ""}));

TEST_F(ImageSearch, ImgFMovesToTheCentreOfTheHit) {
  FillScreenRandom(10);
  Workdir::Save(2, ScreenCrop(1200, 800, 64, 64));
  trace::Capture traces;
  EXPECT_EQ(engine.ExecuteLine("IMG_F 2,0,0,9999,9999,90.0"), 0);
  EXPECT_EQ(engine.m_runLog, "Images\\2.bmpを検索し、移動\n");
  using desktop::RecordedEvent;
  const std::uint32_t f = desktop::MOUSE_MOVE | desktop::MOUSE_ABSOLUTE;
  EXPECT_EQ(desk.Events(),
            (std::vector<RecordedEvent>{{RecordedEvent::Mouse, f, 1232u * 65535 / 1920, 832u * 65535 / 1080, false}}));
}

}  // namespace

namespace {

// A matcher that reports a score given by the test, as integers and rounded.
class FixedScoreMatcher final : public desktop::ImageMatcher {
 public:
  explicit FixedScoreMatcher(desktop::ExactScore score) : score_(score) {}
  bool LoadTemplate(const std::string&) override { return true; }
  int TemplateWidth() const override { return 4; }
  int TemplateHeight() const override { return 4; }
  bool Match(const desktop::Image&, desktop::MatchResult& out) override {
    out = {0, 0, score_.Value(), score_};
    return true;
  }

 private:
  desktop::ExactScore score_;
};

// The hit rule is decided on the integers: a score above one half by less than a
// double resolves is a hit against 50, though its rounded value is exactly 0.5.
TEST(ImageSearchHitRule, UsesTheExactScoreNotItsRoundedValue) {
  constexpr std::uint64_t kTwo62 = std::uint64_t{1} << 62;
  FixedScoreMatcher matcher({kTwo62 / 2, kTwo62, kTwo62 - 1});
  desktop::MemoryDesktop desk{64, 48};
  CEvent_Maker engine{desk, &matcher};
  trace::Capture traces;
  EXPECT_EQ(engine.ExecuteLine("CHK_IMG 1,0,0,64,48,50"), 0);
  EXPECT_EQ(engine.ExecuteLine("CHK_IMG 1,0,0,64,48,50.000000000000007"), -1);
  EXPECT_NE(traces.Text().find("val is 0.500000\n"), std::string::npos);
}

}  // namespace
