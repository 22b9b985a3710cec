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
using matchertest::Paste;
using matchertest::SameAsOracle;

class Rng {
 public:
  explicit Rng(std::uint32_t seed) : engine_(seed) {}
  // From lo up to hi - 1, as the Linux test's generator draws.
  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi - 1)(engine_); }
  double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(engine_); }

 private:
  std::mt19937 engine_;
};

void Fill(Image& image, int x, int y, int w, int h, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
  for (int j = std::max(y, 0); j < std::min(y + h, image.height); ++j)
    for (int i = std::max(x, 0); i < std::min(x + w, image.width); ++i) {
      std::uint8_t* p = image.Row(j) + i * 3;
      p[0] = b;
      p[1] = g;
      p[2] = r;
    }
}

void FillRandomColour(Image& image, int x, int y, int w, int h, Rng& rng) {
  Fill(image, x, y, w, h, static_cast<std::uint8_t>(rng.Uniform(0, 256)),
       static_cast<std::uint8_t>(rng.Uniform(0, 256)), static_cast<std::uint8_t>(rng.Uniform(0, 256)));
}

// ---------------------------------------------------------------- pictures

Image Noise(int w, int h, Rng& rng) {
  Image image;
  image.Resize(w, h);
  for (std::uint8_t& b : image.pixels) b = static_cast<std::uint8_t>(rng.Uniform(0, 256));
  return image;
}

Image Blurred(int w, int h, Rng& rng) {
  const Image noise = Noise(w, h, rng);
  Image image = noise;
  // A 5 x 5 box blur, clamped at the edges.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int j = -2; j <= 2; ++j)
          for (int i = -2; i <= 2; ++i)
            sum += noise.Row(std::clamp(y + j, 0, h - 1))[std::clamp(x + i, 0, w - 1) * 3 + c];
        image.Row(y)[x * 3 + c] = static_cast<std::uint8_t>(sum / 25);
      }
  return image;
}

Image Gradient(int w, int h, Rng& rng) {
  Image image;
  image.Resize(w, h);
  const double ax = rng.Uniform(0.5, 3.0), ay = rng.Uniform(0.5, 3.0), base = rng.Uniform(0.0, 60.0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = image.Row(y) + x * 3;
      p[0] = static_cast<std::uint8_t>(std::min(255.0, base + ax * x + ay * y));
      p[1] = static_cast<std::uint8_t>(std::min(255.0, base + ay * x));
      p[2] = static_cast<std::uint8_t>(std::min(255.0, base + 0.5 * ax * y + 20));
    }
  return image;
}

Image Tiled(int w, int h, Rng& rng) {
  const int tw = rng.Uniform(3, 9), th = rng.Uniform(3, 9);
  const Image tile = Noise(tw, th, rng);
  Image image;
  image.Resize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) std::copy_n(tile.Row(y % th) + (x % tw) * 3, 3, image.Row(y) + x * 3);
  return image;
}

// Flat blocks of a few colours, with dark strokes on them: a window with text.
Image Text(int w, int h, Rng& rng) {
  Image image;
  image.Resize(w, h);
  Fill(image, 0, 0, w, h, 236, 236, 236);
  for (int i = 0; i < 3; ++i)
    FillRandomColour(image, rng.Uniform(0, w), rng.Uniform(0, h), rng.Uniform(4, w), rng.Uniform(3, h), rng);
  for (int i = 0; i < 12; ++i) {
    const int x = rng.Uniform(0, w), y = rng.Uniform(0, h), dx = rng.Uniform(-3, 4), dy = rng.Uniform(-3, 4);
    for (int s = 0; s <= 3; ++s) Fill(image, x + dx * s / 3, y + dy * s / 3, 1, 1, 20, 20, 20);
  }
  return image;
}

Image Flat(int w, int h, Rng& rng) {
  Image image;
  image.Resize(w, h);
  FillRandomColour(image, 0, 0, w, h, rng);
  FillRandomColour(image, rng.Uniform(0, w), rng.Uniform(0, h), rng.Uniform(2, w), rng.Uniform(2, h), rng);
  return image;
}

struct Kind {
  const char* name;
  Image (*make)(int, int, Rng&);
};
constexpr Kind kKinds[] = {{"noise", Noise}, {"blurred", Blurred}, {"gradient", Gradient},
                           {"tiled", Tiled}, {"text", Text},       {"flat", Flat}};

// What is searched for: a crop of the picture, as it is or perturbed, or something else.
enum class Perturb { Exact, OneByte, Noisy, Darker, Other, FlatColour };
constexpr Perturb kPerturbs[] = {Perturb::Exact,  Perturb::OneByte, Perturb::Noisy,
                                 Perturb::Darker, Perturb::Other,   Perturb::FlatColour};

Image MakeTemplate(const Image& picture, Perturb how, Rng& rng) {
  const int w = rng.Uniform(1, std::min(9, picture.width) + 1), h = rng.Uniform(1, std::min(9, picture.height) + 1);
  Image t = Crop(picture, rng.Uniform(0, picture.width - w + 1), rng.Uniform(0, picture.height - h + 1), w, h);
  switch (how) {
    case Perturb::Exact:
      break;
    case Perturb::OneByte: {
      std::uint8_t& b = t.pixels[static_cast<std::size_t>(rng.Uniform(0, static_cast<int>(t.pixels.size())))];
      b = static_cast<std::uint8_t>(b < 128 ? b + 1 : b - 1);
      break;
    }
    case Perturb::Noisy:
      for (std::uint8_t& b : t.pixels) b = static_cast<std::uint8_t>(std::clamp(b + rng.Uniform(-6, 7), 0, 255));
      break;
    case Perturb::Darker:
      for (std::uint8_t& b : t.pixels) b = static_cast<std::uint8_t>(b / 2);
      break;
    case Perturb::Other:
      t = Noise(w, h, rng);
      break;
    case Perturb::FlatColour:
      FillRandomColour(t, 0, 0, w, h, rng);
      break;
  }
  return t;
}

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
