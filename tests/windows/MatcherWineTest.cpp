// The matcher of the Windows build (the matcher core with Eigen's FFT correlation)
// under Wine: the correlation against exact integer sums within its stated bound, and
// the corpus of the Linux build's matcher test (the same picture kinds and template
// perturbations, made here without OpenCV) against the brute-force exact oracle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "../screen/MatcherCorpus.h"
#include "../screen/MatcherOracle.h"
#include "EigenCorrelation.h"
#include "core/TemplateSearch.h"

namespace {

using desktop::Image;
using desktop::match::EigenCorrelation;
using desktop::match::ImageView;
using desktop::match::Placement;
using desktop::match::SearchOptions;
using desktop::match::TemplateSearch;
using matchertest::Crop;
using matchertest::Fill;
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

// ---------------------------------------------------------------- the correlation

TEST(EigenCorrelation, StaysInsideItsStatedBound) {
  Rng rng(7);
  EigenCorrelation correlation;
  const auto bound = correlation.ErrorBound();
  double worstRelative = 0, worstAbsolute = 0;  // measured error over each part of the bound
  for (int round = 0; round < 6; ++round) {
    // Bright noise, and a dark window inside a bright picture: the leak from bright
    // surroundings into dark windows is the FFT's weak spot.
    Image picture = Noise(rng.Uniform(40, 160), rng.Uniform(30, 90), rng);
    if (round >= 2) Fill(picture, 10, 8, 25, 15, 0, static_cast<std::uint8_t>(round % 3), 0);
    const Image templ = round % 2 ? Noise(rng.Uniform(2, 12), rng.Uniform(2, 9), rng) : Crop(picture, 10, 8, 9, 6);
    const int rows = picture.height - templ.height + 1, cols = picture.width - templ.width + 1;
    std::vector<float> out(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols) + 7, -1.0f);
    ASSERT_TRUE(correlation.CrossCorrelate(ImageView::Of(picture), ImageView::Of(templ), out.data(),
                                           static_cast<std::size_t>(cols)));
    double templSum = 0, energy = 0;
    for (const std::uint8_t b : templ.pixels) templSum += b;
    for (const std::uint8_t b : picture.pixels) energy += static_cast<double>(b) * b;
    const double leak = bound.absolute * templSum * std::sqrt(energy);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < cols; ++x) {
        std::uint64_t exact = 0;
        for (int j = 0; j < templ.height; ++j)
          for (int i = 0; i < templ.width * 3; ++i)
            exact += std::uint64_t{picture.Row(y + j)[x * 3 + i]} * templ.Row(j)[i];
        const double c = static_cast<double>(exact);
        const double error = std::abs(out[static_cast<std::size_t>(y * cols + x)] - c);
        ASSERT_LE(error, bound.relative * c + leak) << x << "," << y;
        worstRelative = std::max(worstRelative, c > 0 ? error / (bound.relative * c + leak) : 0.0);
        worstAbsolute = std::max(worstAbsolute, error);
      }
    EXPECT_EQ(out.back(), -1.0f) << "nothing written past the result";
  }
  // The bound is not a loose guess that any error would meet.
  EXPECT_LT(worstRelative, 1.0 / 8) << "largest error " << worstAbsolute;
}

// ---------------------------------------------------------------- the corpus

TEST(MatcherCorpus, EqualsTheExactOracle) {
  Rng rng(20261216);
  int cases = 0, exactCopies = 0;
  for (int round = 0; round < 60; ++round)
    for (const Kind& kind : kKinds)
      for (const Perturb how : kPerturbs) {
        const Image picture = kind.make(rng.Uniform(12, 36), rng.Uniform(10, 26), rng);
        const Image templ = MakeTemplate(picture, how, rng);
        // Small bands and several threads: the split must not matter.
        const SearchOptions options{static_cast<std::size_t>(rng.Uniform(1, 4000)), rng.Uniform(1, 4)};
        EigenCorrelation correlation;
        TemplateSearch search(correlation, options);
        Placement found;
        ASSERT_TRUE(search.Find(ImageView::Of(picture), ImageView::Of(templ), found));
        ++cases;
        exactCopies += search.LastStats().exactCopy;
        ASSERT_TRUE(SameAsOracle(picture, templ, found)) << kind.name << " perturbation " << static_cast<int>(how);
      }
  // Both ways to the answer are taken.
  EXPECT_GT(exactCopies, cases / 10);
  EXPECT_GT(cases - exactCopies, cases / 2);
}

// A screen-sized picture in one band, as the programs search it: an altered copy of a
// part of it (no exact copy anywhere, so the correlation decides) is found where it was
// pasted.
TEST(WindowsMatcher, FindsANearCopyOnAScreenSizedPicture) {
  Rng rng(11);
  Image screen = Text(1024, 768, rng);
  const Image patch = Noise(40, 24, rng);
  Paste(screen, patch, 611, 377);
  Image templ = patch;
  for (std::uint8_t& b : templ.pixels) b = static_cast<std::uint8_t>(std::clamp(b + rng.Uniform(-4, 5), 0, 255));
  EigenCorrelation correlation;
  TemplateSearch search(correlation);
  Placement found;
  ASSERT_TRUE(search.Find(ImageView::Of(screen), ImageView::Of(templ), found));
  EXPECT_FALSE(search.LastStats().exactCopy);
  EXPECT_EQ(found.x, 611);
  EXPECT_EQ(found.y, 377);
  EXPECT_GT(found.score.Value(), 0.99);
}

}  // namespace
