// Exact scores: order between two placements and the hit rule against a threshold,
// including cases below the resolution of a double.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "desktop/ExactScore.h"

namespace {

using desktop::ExactScore;

constexpr std::uint64_t kTwo61 = std::uint64_t{1} << 61;
constexpr std::uint64_t kTwo62 = std::uint64_t{1} << 62;

// 0.75: nine of sixteen pixels lit under a flat white 4 x 4 template.
constexpr ExactScore kThreeQuarters{881280, 3121200, 442368};
constexpr ExactScore kNineTenths{81, 100, 81};
constexpr ExactScore kOne{5, 5, 5};
constexpr ExactScore kZero{0, 5, 5};
// Above one half by about 2^-64: a double rounds it to exactly 0.5.
constexpr ExactScore kJustAboveHalf{kTwo61, kTwo62, kTwo62 - 1};

struct ThresholdCase {
  const char* name;
  ExactScore score;
  double threshold;
  bool above;
};

TEST(ExactScore, TimesHundredAboveTheThreshold) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const ThresholdCase cases[] = {
      {"three quarters against 75", kThreeQuarters, 75.0, false},
      {"three quarters against 74.9", kThreeQuarters, 74.9, true},
      {"three quarters against just below 75", kThreeQuarters, std::nextafter(75.0, 0.0), true},
      {"nine tenths against 90", kNineTenths, 90.0, false},
      {"nine tenths against just below 90", kNineTenths, std::nextafter(90.0, 0.0), true},
      {"one against 100", kOne, 100.0, false},
      {"one against just below 100", kOne, std::nextafter(100.0, 0.0), true},
      {"one against infinity", kOne, HUGE_VAL, false},
      {"zero against 0", kZero, 0.0, false},
      {"zero against -0", kZero, -0.0, false},
      {"zero against a tiny negative", kZero, -1e-300, true},
      {"a positive score against 0", kThreeQuarters, 0.0, true},
      {"a positive score against the smallest double", kJustAboveHalf, 5e-324, true},
      {"any score against NaN", kOne, nan, false},
      {"beyond a double: just above one half against 50", kJustAboveHalf, 50.0, true},
      {"beyond a double: just above one half against just above 50", kJustAboveHalf, std::nextafter(50.0, 100.0),
       false},
      {"all-black window", ExactScore{0, 5, 0}, -1.0, true},
  };
  for (const ThresholdCase& c : cases) EXPECT_EQ(c.score.TimesHundredAbove(c.threshold), c.above) << c.name;
  // What a double makes of the last two: no difference at all.
  EXPECT_EQ(kJustAboveHalf.Value(), 0.5);
  EXPECT_EQ(kThreeQuarters.Value(), 0.75);
}

TEST(ExactScore, ComparesOnTheIntegers) {
  struct Case {
    const char* name;
    ExactScore a, b;
    int order;
  };
  const Case cases[] = {
      {"equal ones of other sizes", kOne, ExactScore{7, 7, 7}, 0},
      {"equal nine tenths", kNineTenths, ExactScore{9, 10, 10}, 0},
      {"just above one half against one half", kJustAboveHalf, ExactScore{1, 2, 2}, 1},
      {"one half against just above it", ExactScore{1, 2, 2}, kJustAboveHalf, -1},
      {"zero by an all-black window against zero by no overlap", ExactScore{0, 5, 0}, kZero, 0},
      {"zero against a positive score", kZero, kThreeQuarters, -1},
      {"zero by an all-black template", ExactScore{0, 0, 9}, ExactScore{1, 4, 9}, -1},
      {"large sums", ExactScore{kTwo62 - 3, kTwo62, kTwo62 - 1}, ExactScore{kTwo62 - 2, kTwo62, kTwo62 - 1}, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(desktop::CompareScores(c.a, c.b), c.order) << c.name;
}

}  // namespace
