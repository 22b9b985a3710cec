// The corpus of small pictures and templates on which the matcher's tests of every build
// compare the search with the exact oracle: noise, blur, gradients, tiles, text and flat
// colours; templates cut out as they are, one byte off, noisy, darker, unrelated or
// flat. Plain C++ (no image library), so the Windows build draws the same kinds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>

#include "MatcherOracle.h"
#include "desktop/Image.h"

namespace matchertest {

class Rng {
 public:
  explicit Rng(std::uint32_t seed) : engine_(seed) {}
  // From lo up to hi - 1.
  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi - 1)(engine_); }
  double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(engine_); }

 private:
  std::mt19937 engine_;
};

inline void Fill(Image& image, int x, int y, int w, int h, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
  for (int j = std::max(y, 0); j < std::min(y + h, image.height); ++j)
    for (int i = std::max(x, 0); i < std::min(x + w, image.width); ++i) {
      std::uint8_t* p = image.Row(j) + i * 3;
      p[0] = b;
      p[1] = g;
      p[2] = r;
    }
}

inline void FillRandomColour(Image& image, int x, int y, int w, int h, Rng& rng) {
  Fill(image, x, y, w, h, static_cast<std::uint8_t>(rng.Uniform(0, 256)),
       static_cast<std::uint8_t>(rng.Uniform(0, 256)), static_cast<std::uint8_t>(rng.Uniform(0, 256)));
}

// ---------------------------------------------------------------- pictures

inline Image Noise(int w, int h, Rng& rng) {
  Image image;
  image.Resize(w, h);
  for (std::uint8_t& b : image.pixels) b = static_cast<std::uint8_t>(rng.Uniform(0, 256));
  return image;
}

inline Image Blurred(int w, int h, Rng& rng) {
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

inline Image Gradient(int w, int h, Rng& rng) {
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

inline Image Tiled(int w, int h, Rng& rng) {
  const int tw = rng.Uniform(3, 9), th = rng.Uniform(3, 9);
  const Image tile = Noise(tw, th, rng);
  Image image;
  image.Resize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) std::copy_n(tile.Row(y % th) + (x % tw) * 3, 3, image.Row(y) + x * 3);
  return image;
}

// Flat blocks of a few colours, with dark strokes on them: a window with text.
inline Image Text(int w, int h, Rng& rng) {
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

inline Image Flat(int w, int h, Rng& rng) {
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

inline Image MakeTemplate(const Image& picture, Perturb how, Rng& rng) {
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

}  // namespace matchertest
