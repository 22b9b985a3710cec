// The brute-force exact oracle of the template search, for the matcher's tests of every
// build: every placement scored with plain loops, written apart from the project's
// arithmetic on purpose. Plain C++ (no image library).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "core/TemplateSearch.h"
#include "desktop/Image.h"

namespace matchertest {

using desktop::Image;
using desktop::match::Placement;

inline Image Crop(const Image& from, int x, int y, int w, int h) {
  Image out;
  out.Resize(w, h);
  for (int j = 0; j < h; ++j)
    std::copy_n(from.Row(y + j) + static_cast<std::size_t>(x) * 3, static_cast<std::size_t>(w) * 3, out.Row(j));
  return out;
}

inline void Paste(Image& to, const Image& patch, int x, int y) {
  for (int j = 0; j < patch.height; ++j)
    std::copy_n(patch.Row(j), static_cast<std::size_t>(patch.width) * 3,
                to.Row(y + j) + static_cast<std::size_t>(x) * 3);
}

// Every placement scored with plain loops; the best compared as c1^2 W2 against c2^2 W1
// (one template, small pictures: no overflow in 128 bits). Written apart from the
// project's arithmetic on purpose.
struct OracleAnswer {
  int x = 0, y = 0;
  std::uint64_t cross = 0, window = 0;
};

inline OracleAnswer Oracle(const Image& picture, const Image& templ) {
  __extension__ typedef unsigned __int128 U128;
  OracleAnswer best;
  bool any = false;  // a placement with a positive score seen
  for (int y = 0; y + templ.height <= picture.height; ++y)
    for (int x = 0; x + templ.width <= picture.width; ++x) {
      std::uint64_t c = 0, w = 0, t = 0;
      for (int j = 0; j < templ.height; ++j)
        for (int i = 0; i < templ.width * 3; ++i) {
          const std::uint64_t a = picture.Row(y + j)[x * 3 + i], b = templ.Row(j)[i];
          c += a * b;
          w += a * a;
          t += b * b;
        }
      if (c == 0 || w == 0 || t == 0) continue;  // score 0
      if (!any || static_cast<U128>(c) * c * best.window > static_cast<U128>(best.cross) * best.cross * w) {
        best = {x, y, c, w};
        any = true;
      }
    }
  if (!any) {  // every score is 0: the first placement
    best = {};
    for (int j = 0; j < templ.height; ++j)
      for (int i = 0; i < templ.width * 3; ++i) best.window += picture.Row(j)[i] * picture.Row(j)[i];
  }
  return best;
}

// The oracle's answer, as the project reports it.
inline ::testing::AssertionResult SameAsOracle(const Image& picture, const Image& templ, const Placement& found) {
  const OracleAnswer want = Oracle(picture, templ);
  if (found.x == want.x && found.y == want.y && found.score.cross == want.cross &&
      found.score.windowEnergy == want.window)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "found (" << found.x << "," << found.y << ") cross " << found.score.cross
                                       << ", oracle (" << want.x << "," << want.y << ") cross " << want.cross;
}

}  // namespace matchertest
