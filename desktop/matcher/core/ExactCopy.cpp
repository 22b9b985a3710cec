// Exact scores of single placements, and the fast path for templates that occur on the
// picture as an exact pixel copy.
#include <algorithm>
#include <cstring>
#include <vector>

#include "TemplateSearch.h"

namespace desktop::match {
namespace {

// Sums of products of 8-bit samples stay below 2^32 for this many samples.
constexpr int kChunk = 65536;

struct Sums {
  std::uint64_t cross = 0;
  std::uint64_t window = 0;
};

Sums CrossAndEnergy(const std::uint8_t* w, const std::uint8_t* t, int n) {
  Sums sums;
  for (int start = 0; start < n; start += kChunk) {
    const int end = std::min(n, start + kChunk);
    std::uint32_t cross = 0, window = 0;
    for (int i = start; i < end; ++i) {
      cross += static_cast<std::uint32_t>(w[i]) * t[i];
      window += static_cast<std::uint32_t>(w[i]) * w[i];
    }
    sums.cross += cross;
    sums.window += window;
  }
  return sums;
}

bool SameBytes(const ImageView& picture, const ImageView& templ, int x, int y) {
  const std::size_t bytes = static_cast<std::size_t>(templ.width) * 3;
  for (int j = 0; j < templ.height; ++j)
    if (std::memcmp(picture.Row(y + j) + static_cast<std::size_t>(x) * 3, templ.Row(j), bytes) != 0) return false;
  return true;
}

// The template pixel whose colour is rarest inside the template (judged on at most a
// few thousand pixels): the scan for copies stops at few false starts there.
void ChooseAnchor(const ImageView& templ, int& ax, int& ay) {
  const long long pixels = static_cast<long long>(templ.width) * templ.height;
  const long long step = std::max(1LL, pixels / 4096);
  std::vector<std::uint32_t> colours;
  const auto colourAt = [&](long long i) {
    const std::uint8_t* p = templ.Row(static_cast<int>(i / templ.width)) + (i % templ.width) * 3;
    return static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
  };
  for (long long i = 0; i < pixels; i += step) colours.push_back(colourAt(i));
  std::vector<std::uint32_t> sorted = colours;
  std::sort(sorted.begin(), sorted.end());
  std::uint32_t rarest = sorted[0];
  std::size_t rarestCount = sorted.size() + 1;
  for (std::size_t i = 0; i < sorted.size();) {
    std::size_t j = i;
    while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
    if (j - i < rarestCount) {
      rarestCount = j - i;
      rarest = sorted[i];
    }
    i = j;
  }
  const long long at =
      static_cast<long long>(std::find(colours.begin(), colours.end(), rarest) - colours.begin()) * step;
  ax = static_cast<int>(at % templ.width);
  ay = static_cast<int>(at / templ.width);
}

}  // namespace

ExactScore ScoreAt(const ImageView& picture, const ImageView& templ, int x, int y) {
  ExactScore score;
  const int n = templ.width * 3;
  for (int j = 0; j < templ.height; ++j) {
    const std::uint8_t* t = templ.Row(j);
    const Sums row = CrossAndEnergy(picture.Row(y + j) + static_cast<std::size_t>(x) * 3, t, n);
    score.cross += row.cross;
    score.windowEnergy += row.window;
    score.templateEnergy += CrossAndEnergy(t, t, n).window;
  }
  return score;
}

bool FindFirstCopy(const ImageView& picture, const ImageView& templ, int& x, int& y) {
  int ax = 0, ay = 0;
  ChooseAnchor(templ, ax, ay);
  const std::uint8_t* anchor = templ.Row(ay) + static_cast<std::size_t>(ax) * 3;
  const int cols = picture.width - templ.width + 1;
  const int rows = picture.height - templ.height + 1;
  for (int py = 0; py < rows; ++py) {
    // The anchor's pixel for every placement of this row: a run of 3 * cols bytes that
    // ends inside the picture row, since ax + cols <= picture.width.
    const std::uint8_t* line = picture.Row(py + ay) + static_cast<std::size_t>(ax) * 3;
    const std::uint8_t* end = line + static_cast<std::size_t>(cols) * 3;
    for (const std::uint8_t* p = line; p < end;) {
      p = static_cast<const std::uint8_t*>(std::memchr(p, anchor[0], static_cast<std::size_t>(end - p)));
      if (!p) break;
      const std::size_t offset = static_cast<std::size_t>(p - line);
      if (offset % 3) {  // a green or red byte of the same value
        p += 3 - offset % 3;
        continue;
      }
      const int px = static_cast<int>(offset / 3);
      if (p[1] == anchor[1] && p[2] == anchor[2] && SameBytes(picture, templ, px, py)) {
        x = px;
        y = py;
        return true;
      }
      p += 3;
    }
  }
  return false;
}

// Why no placement that ties with score 1 is skipped here. By Cauchy-Schwarz,
// C^2 <= T W, with equality exactly when the window w and the template t are linearly
// dependent; so (W > 0) the score is 1 exactly when w = lambda t with lambda > 0.
// Take the pivot sample s0 with the greatest template value t0 > 0 (the template is not
// all zero). If w = lambda t, then w(s0) = lambda t0 > 0 and, for every sample s,
// w(s) t0 = lambda t(s) t0 = w(s0) t(s). A placement is skipped only when w(s0) = 0 or
// one sample breaks that equality, so it cannot score 1. Conversely a placement where
// every sample keeps it has w = (w(s0) / t0) t with w(s0) > 0: its score is exactly 1.
// The few samples tried first only make most placements fail early.
bool FindFirstProportional(const ImageView& picture, const ImageView& templ, int endX, int endY, int& x, int& y) {
  struct Sample {
    int row;
    int offset;  // byte inside the row
    std::uint32_t value;
  };
  const int rowBytes = templ.width * 3;
  const auto sampleAt = [&](int row, int offset) { return Sample{row, offset, templ.Row(row)[offset]}; };
  Sample pivot = sampleAt(0, 0);
  Sample lowest = pivot;
  for (int j = 0; j < templ.height; ++j)
    for (int i = 0; i < rowBytes; ++i) {
      const std::uint32_t v = templ.Row(j)[i];
      if (v > pivot.value) pivot = sampleAt(j, i);
      if (v < lowest.value) lowest = sampleAt(j, i);
    }
  if (pivot.value == 0) return false;
  // The lowest sample first (it rules out flat areas of another colour), then a spread.
  std::vector<Sample> probes{lowest};
  constexpr int kSpread = 14;
  for (int k = 1; k <= kSpread; ++k)
    probes.push_back(sampleAt(k * templ.height / (kSpread + 1), static_cast<int>((k * 7919LL) % rowBytes)));

  const std::uint32_t t0 = pivot.value;
  const auto proportional = [&](int px, int py) {
    const std::size_t base = static_cast<std::size_t>(px) * 3;
    const std::uint32_t w0 = picture.Row(py + pivot.row)[base + pivot.offset];
    if (w0 == 0) return false;
    for (const Sample& s : probes)
      if (picture.Row(py + s.row)[base + s.offset] * t0 != w0 * s.value) return false;
    for (int j = 0; j < templ.height; ++j) {
      const std::uint8_t* w = picture.Row(py + j) + base;
      const std::uint8_t* t = templ.Row(j);
      for (int i = 0; i < rowBytes; ++i)
        if (w[i] * t0 != w0 * t[i]) return false;
    }
    return true;
  };
  const int cols = picture.width - templ.width + 1;
  const Sample& first = probes.front();
  for (int py = 0; py <= endY; ++py) {
    const int stop = py < endY ? cols : endX;
    // The two cheapest tests inline, the rest only for placements that pass them.
    const std::uint8_t* pivots = picture.Row(py + pivot.row) + pivot.offset;
    const std::uint8_t* firsts = picture.Row(py + first.row) + first.offset;
    for (int px = 0; px < stop; ++px) {
      const std::uint32_t w0 = pivots[static_cast<std::size_t>(px) * 3];
      if (w0 == 0 || firsts[static_cast<std::size_t>(px) * 3] * t0 != w0 * first.value) continue;
      if (proportional(px, py)) {
        x = px;
        y = py;
        return true;
      }
    }
  }
  return false;
}

}  // namespace desktop::match
