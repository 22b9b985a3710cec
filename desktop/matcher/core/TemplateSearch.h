// Where a template fits best inside a picture, by normalised cross-correlation, with an
// exact answer: the first placement in row order (upper row first, then further left)
// whose exact score is the greatest. The answer does not depend on how the picture is
// split into bands, on the number of threads or on floating-point rounding.
//
// Two ways to it: an exact pixel copy of the template (the usual case, a template cut
// from a screenshot of the same screen) is found and confirmed with integers alone; any
// other picture is scored by a floating-point correlation provider, which only narrows
// the placements down that are then scored exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "CorrelationProvider.h"
#include "ImageView.h"
#include "desktop/ExactScore.h"

namespace desktop::match {

struct Placement {
  int x = 0;  // top-left corner of the template inside the picture
  int y = 0;
  ExactScore score;
};

// The exact score of templ placed with its top-left corner at (x, y) of picture.
ExactScore ScoreAt(const ImageView& picture, const ImageView& templ, int x, int y);

// The first placement in row order whose window equals templ byte for byte. False when
// there is none.
bool FindFirstCopy(const ImageView& picture, const ImageView& templ, int& x, int& y);

// The first placement in row order before (endX, endY) whose window is a positive
// multiple of templ, which is to say whose score is exactly 1. False when there is none.
// templ must not be all zero.
bool FindFirstProportional(const ImageView& picture, const ImageView& templ, int endX, int endY, int& x, int& y);

struct SearchOptions {
  // Picture bytes, as floats, that one band of the provider's work may cover: bands stay
  // small enough for the heap to serve them again and again.
  std::size_t bandBytes = std::size_t{24} << 20;
  // Threads that score bands at once; 0 is one per core, up to 8.
  int threads = 0;
};

class TemplateSearch {
 public:
  explicit TemplateSearch(CorrelationProvider& provider, SearchOptions options = {});

  // The first placement in row order with the greatest exact score. False when templ is
  // empty or does not fit inside picture, or the provider failed.
  bool Find(const ImageView& picture, const ImageView& templ, Placement& out);

  // How the last Find got its answer, for tests and benchmarks.
  struct Stats {
    bool exactCopy = false;    // through an exact pixel copy, without the provider
    int bands = 0;             // bands the provider scored
    std::size_t rescored = 0;  // placements scored exactly after the filter
  };
  const Stats& LastStats() const { return stats_; }

 private:
  struct Band {
    int first = 0;  // first result row
    int rows = 0;   // result rows
    std::vector<float> map;
    ExactScore floor;  // exact score of the band's most promising placement
    int floorX = 0, floorY = 0;
    double leak = 0;  // the absolute part of the provider's error bound
    bool ok = false;
  };
  struct Candidate {
    double upper;  // bound above the exact score
    int x, y;
  };

  bool FindWithProvider(const ImageView& picture, const ImageView& templ, Placement& out);
  std::vector<Band>& PlanBands(const ImageView& picture, const ImageView& templ);
  void ScoreBand(const ImageView& picture, const ImageView& templ, Band& band);
  void Collect(const ImageView& picture, const ImageView& templ, const Band& band, double floor,
               std::vector<Candidate>& out) const;
  template <typename Work>
  void RunBands(std::size_t count, Work work);
  int Threads() const;

  CorrelationProvider& provider_;
  SearchOptions options_;
  std::vector<Band> bands_;  // kept between searches: their maps stay warm
  std::uint64_t templEnergy_ = 0;
  std::uint64_t templSum_ = 0;
  Stats stats_;
};

}  // namespace desktop::match
