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
#include "sjis/Trace.h"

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

// A picture made of one random tile repeated: every crop occurs many times over.
desktop::Image TiledPicture(int width, int height, int tileWidth, int tileHeight, unsigned seed) {
  desktop::Image tile = RandomPicture(tileWidth, tileHeight, seed);
  desktop::Image image;
  image.Resize(width, height);
  cv::Mat view = View(image);
  for (int y = 0; y < height; y += tileHeight)
    for (int x = 0; x < width; x += tileWidth) {
      const cv::Rect where(x, y, std::min(tileWidth, width - x), std::min(tileHeight, height - y));
      View(tile)(cv::Rect(0, 0, where.width, where.height)).copyTo(view(where));
    }
  return image;
}

// What a single pass over the whole picture finds: OpenCV's scores, and the first
// position in row order whose score ties with the best.
desktop::MatchResult WholeAreaSearch(desktop::Image& picture, const cv::Mat& templ) {
  cv::Mat scores;
  cv::matchTemplate(View(picture), templ, scores, cv::TM_CCORR_NORMED);
  double best = 0;
  cv::minMaxLoc(scores, nullptr, &best);
  for (int y = 0; y < scores.rows; ++y)
    for (int x = 0; x < scores.cols; ++x)
      if (scores.at<float>(y, x) >= best - 1e-6) return {x, y, best};
  return {};
}

// A working folder of its own with an Images folder, as the engine expects.
class Workdir {
 public:
  Workdir() {
    char pattern[] = "/tmp/tovamo-matcher-XXXXXX";
    path_ = mkdtemp(pattern);
    previous_ = std::filesystem::current_path();
    std::filesystem::create_directory(path_ / "Images");
    std::filesystem::current_path(path_);
  }
  ~Workdir() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(path_);
  }
  Workdir(const Workdir&) = delete;
  Workdir& operator=(const Workdir&) = delete;

  // Images/<n>.bmp in whatever format OpenCV picks for the extension given.
  static std::string Save(int n, const cv::Mat& image, const std::string& extension = ".bmp") {
    const std::string written = "Images/" + std::to_string(n) + extension;
    EXPECT_TRUE(cv::imwrite(written, image));
    const std::string path = "Images/" + std::to_string(n) + ".bmp";
    if (written != path) std::filesystem::rename(written, path);
    return path;
  }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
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

// Exact copies of the template: the one whose top-left corner comes first in row
// order wins, wherever the copies fall relative to the bands of the search.
struct CopiesCase {
  const char* name;
  std::vector<cv::Point> copies;
  cv::Point expected;
};
void PrintTo(const CopiesCase& c, std::ostream* os) { *os << c.name; }

class EqualMaxima : public ::testing::TestWithParam<CopiesCase> {};

TEST_P(EqualMaxima, ResolveToTheFirstInRowOrder) {
  desktop::Image screen = RandomPicture(1920, 1080, 5);
  const desktop::Image patch = RandomPicture(40, 30, 6);
  cv::Mat templ = cv::Mat(patch.height, patch.width, CV_8UC3, const_cast<std::uint8_t*>(patch.pixels.data())).clone();
  for (const cv::Point& p : GetParam().copies) templ.copyTo(View(screen)(cv::Rect(p.x, p.y, 40, 30)));
  Workdir dir;
  Workdir::Save(1, templ);
  desktop::TemplateMatcher matcher;
  ASSERT_TRUE(matcher.LoadTemplate("Images/1.bmp"));
  desktop::MatchResult found;
  ASSERT_TRUE(matcher.Match(screen, found));
  EXPECT_EQ(cv::Point(found.x, found.y), GetParam().expected);
  EXPECT_NEAR(found.score, 1.0, 1e-6);
}

// 1080 rows and a 30-row template leave 1051 result rows; on two cores the bands split
// at row 525.
INSTANTIATE_TEST_SUITE_P(Cases, EqualMaxima,
                         ::testing::Values(CopiesCase{"upper_row_first", {{900, 700}, {100, 20}}, {100, 20}},
                                           CopiesCase{"left_first_in_a_row", {{1500, 400}, {300, 400}}, {300, 400}},
                                           CopiesCase{"across_the_band_split", {{10, 525}, {1800, 524}}, {1800, 524}},
                                           CopiesCase{"both_in_the_second_band", {{5, 1050}, {1880, 526}}, {1880, 526}},
                                           CopiesCase{"last_position", {{1880, 1050}}, {1880, 1050}},
                                           CopiesCase{"first_position", {{1880, 1050}, {0, 0}}, {0, 0}}),
                         ParamName());

// The banded search against one pass over the whole picture.
struct BandCase {
  const char* name;
  int width;
  int height;
  int templSize;
  bool tiled;
};
void PrintTo(const BandCase& c, std::ostream* os) { *os << c.name; }

class BandedSearch : public ::testing::TestWithParam<BandCase> {};

TEST_P(BandedSearch, EqualsTheWholeAreaSearch) {
  const BandCase& c = GetParam();
  desktop::Image screen = c.tiled ? TiledPicture(c.width, c.height, 37, 23, 7) : RandomPicture(c.width, c.height, 7);
  if (!c.tiled) cv::GaussianBlur(View(screen), View(screen), cv::Size(7, 7), 2.0);  // near-ties everywhere
  Workdir dir;
  desktop::TemplateMatcher matcher;
  cv::RNG rng(8);
  for (int round = 0; round < 3; ++round) {
    const int x = rng.uniform(0, c.width - c.templSize);
    const int y = rng.uniform(0, c.height - c.templSize);
    const cv::Mat templ = View(screen)(cv::Rect(x, y, c.templSize, c.templSize)).clone();
    Workdir::Save(round, templ);
    ASSERT_TRUE(matcher.LoadTemplate("Images/" + std::to_string(round) + ".bmp"));
    desktop::MatchResult banded;
    ASSERT_TRUE(matcher.Match(screen, banded));
    const desktop::MatchResult whole = WholeAreaSearch(screen, templ);
    EXPECT_EQ(cv::Point(banded.x, banded.y), cv::Point(whole.x, whole.y)) << "template from " << x << "," << y;
    EXPECT_NEAR(banded.score, whole.score, 1e-6);
    // The tile repeats every 37 columns and 23 rows: its first copy is the answer.
    const cv::Point expected = c.tiled ? cv::Point(x % 37, y % 23) : cv::Point(x, y);
    EXPECT_EQ(cv::Point(banded.x, banded.y), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BandedSearch,
                         ::testing::Values(BandCase{"random_full_hd_64", 1920, 1080, 64, false},
                                           BandCase{"random_full_hd_128", 1920, 1080, 128, false},
                                           BandCase{"repetitive_full_hd_32", 1920, 1080, 32, true},
                                           BandCase{"random_wide_many_bands", 3840, 800, 48, false},
                                           BandCase{"repetitive_wide_many_bands", 3840, 800, 48, true},
                                           BandCase{"small_single_band", 200, 100, 16, true}),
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
                      ThresholdCase{"CHK_IMG 1,0,0,64,48,nan", -1, "Can't find like Images\\1.bmp "}));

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
