// The matcher's core against a brute-force exact oracle on thousands of small pictures,
// against one full-frame cv::matchTemplate where that has no near-tie, on adversarial
// ties, with any split into bands and any number of threads, and with a provider that
// errs as far as its stated bound allows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "MatcherCorpus.h"
#include "MatcherOracle.h"
#include "OpenCvCorrelation.h"
#include "core/TemplateSearch.h"
#include "desktop/ExactScore.h"

namespace {

using desktop::Image;
using desktop::match::ImageView;
using desktop::match::Placement;
using desktop::match::SearchOptions;
using desktop::match::TemplateSearch;
using matchertest::Crop;
using matchertest::Gradient;
using matchertest::Kind;
using matchertest::kKinds;
using matchertest::kPerturbs;
using matchertest::MakeTemplate;
using matchertest::Noise;
using matchertest::Paste;
using matchertest::Perturb;
using matchertest::Rng;
using matchertest::SameAsOracle;
using matchertest::Text;

cv::Mat View(Image& image) { return cv::Mat(image.height, image.width, CV_8UC3, image.pixels.data()); }

bool Find(const Image& picture, const Image& templ, Placement& out, SearchOptions options = {},
          TemplateSearch::Stats* stats = nullptr) {
  desktop::match::OpenCvCorrelation correlation;
  TemplateSearch search(correlation, options);
  const bool found = search.Find(ImageView::Of(picture), ImageView::Of(templ), out);
  if (stats) *stats = search.LastStats();
  return found;
}

// ---------------------------------------------------------------- the corpus

TEST(MatcherCorpus, EqualsTheExactOracleAndAgreesWithOpenCvWithoutNearTies) {
  Rng rng(20261216);
  int cases = 0, checkedAgainstOpenCv = 0, exactCopies = 0;
  for (int round = 0; round < 60; ++round)
    for (const Kind& kind : kKinds)
      for (const Perturb how : kPerturbs) {
        Image picture = kind.make(rng.Uniform(12, 36), rng.Uniform(10, 26), rng);
        const Image templ = MakeTemplate(picture, how, rng);
        // Small bands and several threads: the split must not matter.
        const SearchOptions options{static_cast<std::size_t>(rng.Uniform(1, 4000)), rng.Uniform(1, 4)};
        Placement found;
        TemplateSearch::Stats stats;
        ASSERT_TRUE(Find(picture, templ, found, options, &stats));
        ++cases;
        exactCopies += stats.exactCopy;
        ASSERT_TRUE(SameAsOracle(picture, templ, found)) << kind.name << " perturbation " << static_cast<int>(how);

        cv::Mat scores;
        Image t = templ;
        cv::matchTemplate(View(picture), View(t), scores, cv::TM_CCORR_NORMED);
        double best = 0;
        cv::Point at;
        cv::minMaxLoc(scores, nullptr, &best, nullptr, &at);
        const bool nearTie = cv::countNonZero(scores >= best - 1e-3) > 1;
        if (nearTie) continue;
        ++checkedAgainstOpenCv;
        EXPECT_EQ(cv::Point(found.x, found.y), at) << kind.name;
        EXPECT_NEAR(found.score.Value(), best, 1e-4);
      }
  // Most cases have no near-tie, so the comparison with OpenCV is not vacuous.
  // Both ways to the answer are taken, and most cases are compared with OpenCV too.
  EXPECT_GT(exactCopies, cases / 10);
  EXPECT_GT(cases - exactCopies, cases / 2);
  EXPECT_GT(checkedAgainstOpenCv, cases / 4);
}

// ---------------------------------------------------------------- adversarial ties

struct TieCase {
  const char* name;
  std::function<void(Image& picture, Image& templ)> build;
  int x, y;  // the expected answer
};
void PrintTo(const TieCase& c, std::ostream* os) { *os << c.name; }

class AdversarialTies : public ::testing::TestWithParam<TieCase> {};

TEST_P(AdversarialTies, ResolveToTheFirstGreatestExactScore) {
  Rng rng(7);
  Image picture = Noise(64, 48, rng);
  Image templ = Noise(8, 6, rng);
  GetParam().build(picture, templ);
  for (const SearchOptions options : {SearchOptions{}, SearchOptions{600, 3}}) {
    Placement found;
    ASSERT_TRUE(Find(picture, templ, found, options));
    EXPECT_EQ(cv::Point(found.x, found.y), cv::Point(GetParam().x, GetParam().y));
    EXPECT_TRUE(SameAsOracle(picture, templ, found));
  }
}

struct TieName {
  std::string operator()(const ::testing::TestParamInfo<TieCase>& param) const { return param.param.name; }
};

Image Scaled(const Image& from, double factor) {
  Image out = from;
  for (std::uint8_t& b : out.pixels) b = static_cast<std::uint8_t>(b * factor);
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AdversarialTies,
    ::testing::Values(TieCase{"flat_template_with_a_proportional_patch_earlier",
                              [](Image& pic, Image& tpl) {
                                View(tpl).setTo(cv::Scalar(100, 100, 100));
                                Paste(pic, tpl, 40, 30);
                                Image brighter = tpl;
                                View(brighter).setTo(cv::Scalar(200, 200, 200));
                                Paste(pic, brighter, 10, 5);
                              },
                              10, 5},
                      TieCase{"half_intensity_copy_earlier",
                              [](Image& pic, Image& tpl) {
                                for (std::uint8_t& b : tpl.pixels)
                                  b = static_cast<std::uint8_t>(b & 0xFE);  // halves exactly
                                Paste(pic, tpl, 50, 40);
                                Paste(pic, Scaled(tpl, 0.5), 3, 2);
                              },
                              3, 2},
                      TieCase{"two_exact_copies",
                              [](Image& pic, Image& tpl) {
                                Paste(pic, tpl, 30, 20);
                                Paste(pic, tpl, 50, 4);
                              },
                              50, 4},
                      TieCase{"one_byte_near_copy_before_the_exact_one",
                              [](Image& pic, Image& tpl) {
                                Paste(pic, tpl, 40, 30);
                                Image near = tpl;
                                near.pixels[7] ^= 1;
                                Paste(pic, near, 20, 10);
                              },
                              40, 30},
                      TieCase{"darker_copy_that_is_not_proportional",
                              [](Image& pic, Image& tpl) {
                                Paste(pic, tpl, 40, 30);
                                Image darker = tpl;
                                for (std::uint8_t& b : darker.pixels) b = static_cast<std::uint8_t>(b * 2 / 3);
                                Paste(pic, darker, 2, 2);
                              },
                              40, 30},
                      TieCase{"proportional_in_the_same_row_just_left",
                              [](Image& pic, Image& tpl) {
                                for (std::uint8_t& b : tpl.pixels) b = static_cast<std::uint8_t>(b & 0xFC);
                                Paste(pic, tpl, 40, 30);
                                Paste(pic, Scaled(tpl, 0.25), 31, 30);
                              },
                              31, 30},
                      TieCase{"black_template_scores_zero_everywhere",
                              [](Image&, Image& tpl) { View(tpl).setTo(cv::Scalar::all(0)); }, 0, 0},
                      TieCase{"black_picture_scores_zero_everywhere",
                              [](Image& pic, Image&) { View(pic).setTo(cv::Scalar::all(0)); }, 0, 0},
                      TieCase{"only_the_last_placement_is_lit",
                              [](Image& pic, Image& tpl) {
                                View(pic).setTo(cv::Scalar::all(0));
                                for (std::uint8_t& b : tpl.pixels) b = static_cast<std::uint8_t>(b & 0xFE);
                                Paste(pic, Scaled(tpl, 0.5), 56, 42);
                              },
                              56, 42}),
    TieName());

// The two reports that showed the old tolerance: both at full-screen size.
TEST(MatcherReports, ExactCopyBeatsAnEarlierOneByteNearCopy) {
  Rng rng(11);
  Image screen = Noise(1920, 1080, rng);
  const Image templ = Noise(64, 64, rng);
  Paste(screen, templ, 500, 300);
  Image near = templ;
  near.pixels[1000] = static_cast<std::uint8_t>(near.pixels[1000] ^ 1);
  Paste(screen, near, 200, 100);
  Placement found;
  ASSERT_TRUE(Find(screen, templ, found));
  EXPECT_EQ(cv::Point(found.x, found.y), cv::Point(500, 300));
  EXPECT_EQ(desktop::CompareScores(found.score, {1, 1, 1}), 0);  // exactly 1
}

TEST(MatcherReports, SmoothGradientPicksTheExactBestAmongNearTies) {
  Rng rng(12);
  Image screen = Gradient(160, 120, rng);
  cv::GaussianBlur(View(screen), View(screen), cv::Size(9, 9), 3.0);
  Image templ = Crop(screen, 70, 57, 24, 18);
  for (std::uint8_t& b : templ.pixels) b = static_cast<std::uint8_t>(std::min(255, b + 1));  // no exact copy
  Placement found;
  ASSERT_TRUE(Find(screen, templ, found, SearchOptions{8000, 2}));
  EXPECT_TRUE(SameAsOracle(screen, templ, found));
}

// ---------------------------------------------------------------- the filter's bound

// A provider that errs as far as its bound lets it, in the direction that hurts most:
// the exact answer's value pushed down, every other placement pushed up.
class WorstCaseProvider final : public desktop::match::CorrelationProvider {
 public:
  explicit WorstCaseProvider(desktop::match::CorrelationError bound) : bound_(bound) {}
  bool CrossCorrelate(const ImageView& picture, const ImageView& templ, float* out, std::size_t stride) override {
    double energy = 0, l1 = 0;
    for (int y = 0; y < picture.height; ++y)
      for (int i = 0; i < picture.width * 3; ++i) energy += picture.Row(y)[i] * picture.Row(y)[i];
    for (int y = 0; y < templ.height; ++y)
      for (int i = 0; i < templ.width * 3; ++i) l1 += templ.Row(y)[i];
    const double leak = bound_.absolute * l1 * std::sqrt(energy);
    for (int y = 0; y + templ.height <= picture.height; ++y)
      for (int x = 0; x + templ.width <= picture.width; ++x) {
        const double c = static_cast<double>(desktop::match::ScoreAt(picture, templ, x, y).cross);
        const double err = (bound_.relative * c + leak) * 0.999;  // float rounding stays inside
        out[static_cast<std::size_t>(y) * stride + x] = static_cast<float>((x + y) % 2 ? c + err : c - err);
      }
    return true;
  }
  desktop::match::CorrelationError ErrorBound() const override { return bound_; }

 private:
  desktop::match::CorrelationError bound_;
};

TEST(MatcherFilter, FindsTheExactAnswerWhateverTheProviderErrsWithinItsBound) {
  Rng rng(13);
  for (const desktop::match::CorrelationError bound :
       {desktop::match::CorrelationError{0.01, 0}, desktop::match::CorrelationError{0, 1e-4},
        desktop::match::CorrelationError{1e-3, 1e-5}}) {
    for (int round = 0; round < 40; ++round) {
      const Kind& kind = kKinds[static_cast<std::size_t>(round) % std::size(kKinds)];
      const Image picture = kind.make(rng.Uniform(16, 36), rng.Uniform(12, 26), rng);
      const Image templ = MakeTemplate(picture, Perturb::Noisy, rng);
      WorstCaseProvider provider(bound);
      TemplateSearch search(provider, SearchOptions{static_cast<std::size_t>(rng.Uniform(1, 3000)), 2});
      Placement found;
      ASSERT_TRUE(search.Find(ImageView::Of(picture), ImageView::Of(templ), found));
      ASSERT_TRUE(SameAsOracle(picture, templ, found)) << kind.name;
    }
  }
}

// The bound OpenCV's correlation is said to keep, measured on bright pictures, dark
// windows beside bright areas, and pictures of a size where the transform is large.
TEST(MatcherFilter, OpenCvCorrelationStaysInsideItsBound) {
  Rng rng(14);
  desktop::match::OpenCvCorrelation correlation;
  const desktop::match::CorrelationError bound = correlation.ErrorBound();
  double worst = 0;  // largest error as a share of the bound
  for (int round = 0; round < 6; ++round) {
    Image picture = round % 2 ? Noise(300, 90, rng) : Text(300, 90, rng);
    if (round >= 2) cv::rectangle(View(picture), cv::Rect(40, 20, 120, 50), cv::Scalar::all(round % 3), cv::FILLED);
    const Image templ = Crop(picture, rng.Uniform(0, 260), rng.Uniform(0, 60), 24 + round * 2, 20);
    const ImageView p = ImageView::Of(picture), t = ImageView::Of(templ);
    const int rows = p.height - t.height + 1, cols = p.width - t.width + 1;
    std::vector<float> map(static_cast<std::size_t>(rows) * cols);
    ASSERT_TRUE(correlation.CrossCorrelate(p, t, map.data(), static_cast<std::size_t>(cols)));
    double energy = 0, l1 = 0;
    for (const std::uint8_t b : picture.pixels) energy += b * b;
    for (const std::uint8_t b : templ.pixels) l1 += b;
    const double leak = bound.absolute * l1 * std::sqrt(energy);
    for (int y = 0; y < rows; y += 3)
      for (int x = 0; x < cols; x += 2) {
        const double c = static_cast<double>(desktop::match::ScoreAt(p, t, x, y).cross);
        worst =
            std::max(worst, std::fabs(map[static_cast<std::size_t>(y) * cols + x] - c) / (bound.relative * c + leak));
      }
  }
  EXPECT_LT(worst, 1.0 / 8);
}

// ---------------------------------------------------------------- bands and threads

// The same answer with one band or many, on one thread or several, through the float
// filter (no exact copy) and through the exact-copy path.
TEST(MatcherBands, AnySplitGivesTheSameAnswer) {
  Rng rng(15);
  for (const Kind& kind : kKinds)
    for (const Perturb how : {Perturb::Exact, Perturb::Noisy, Perturb::Darker}) {
      const Image picture = kind.make(80, 60, rng);
      const Image templ = MakeTemplate(picture, how, rng);
      Placement reference;
      ASSERT_TRUE(Find(picture, templ, reference, SearchOptions{std::size_t{1} << 30, 1}));
      ASSERT_TRUE(SameAsOracle(picture, templ, reference)) << kind.name;
      for (const SearchOptions options : {SearchOptions{1, 1}, SearchOptions{1, 2}, SearchOptions{3000, 3},
                                          SearchOptions{20000, 2}, SearchOptions{std::size_t{1} << 30, 4}}) {
        Placement found;
        ASSERT_TRUE(Find(picture, templ, found, options));
        EXPECT_EQ(cv::Point(found.x, found.y), cv::Point(reference.x, reference.y))
            << kind.name << " with " << options.bandBytes << " bytes a band, " << options.threads << " threads";
        EXPECT_EQ(desktop::CompareScores(found.score, reference.score), 0);
      }
    }
}

// Equal maxima that are not exact copies, so that the float filter and the bands are
// what finds them: the one whose top-left corner comes first in row order wins,
// wherever the copies fall relative to the bands. 90 rows and an 8-row template leave
// 83 result rows; two bands split them at row 41.
struct CopiesCase {
  const char* name;
  std::vector<cv::Point> copies;
  cv::Point expected;
};
void PrintTo(const CopiesCase& c, std::ostream* os) { *os << c.name; }

class EqualMaxima : public ::testing::TestWithParam<CopiesCase> {};

TEST_P(EqualMaxima, ResolveToTheFirstInRowOrder) {
  Rng rng(5);
  Image picture = Noise(160, 90, rng);
  const Image patch = Noise(10, 8, rng);
  Image templ = patch;
  templ.pixels[17] = static_cast<std::uint8_t>(templ.pixels[17] ^ 4);  // no exact copy anywhere
  for (const cv::Point& p : GetParam().copies) Paste(picture, patch, p.x, p.y);
  for (const SearchOptions options : {SearchOptions{std::size_t{1} << 30, 2}, SearchOptions{6000, 3}}) {
    Placement found;
    TemplateSearch::Stats stats;
    ASSERT_TRUE(Find(picture, templ, found, options, &stats));
    EXPECT_FALSE(stats.exactCopy);
    EXPECT_EQ(cv::Point(found.x, found.y), GetParam().expected) << stats.bands << " bands";
    EXPECT_TRUE(SameAsOracle(picture, templ, found));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, EqualMaxima,
                         ::testing::Values(CopiesCase{"upper_row_first", {{100, 60}, {10, 2}}, {10, 2}},
                                           CopiesCase{"left_first_in_a_row", {{120, 30}, {30, 30}}, {30, 30}},
                                           CopiesCase{"across_the_band_split", {{1, 41}, {140, 40}}, {140, 40}},
                                           CopiesCase{"both_in_the_second_band", {{0, 82}, {149, 42}}, {149, 42}},
                                           CopiesCase{"last_position", {{150, 82}}, {150, 82}},
                                           CopiesCase{"first_position", {{150, 82}, {0, 0}}, {0, 0}}),
                         [](const ::testing::TestParamInfo<CopiesCase>& param) {
                           return std::string(param.param.name);
                         });

TEST(MatcherBands, TemplateAsLargeAsThePictureAndDoesNotFit) {
  Rng rng(16);
  const Image picture = Noise(20, 10, rng);
  Image other = Noise(20, 10, rng);
  Placement found;
  ASSERT_TRUE(Find(picture, other, found));
  EXPECT_TRUE(SameAsOracle(picture, other, found));
  EXPECT_FALSE(Find(picture, Noise(21, 10, rng), found));
  EXPECT_FALSE(Find(picture, Noise(20, 11, rng), found));
  EXPECT_FALSE(Find(picture, Image{}, found));
}

}  // namespace
