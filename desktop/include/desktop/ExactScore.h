// The normalised cross-correlation of one placement of a template, kept as the
// integers it is made of (8-bit samples make every sum an integer), so that two
// placements, or a placement and a threshold, compare exactly: no tolerance, no
// rounding. Plain C++, no image library.
#pragma once

#include <cstdint>

namespace desktop {

struct ExactScore {
  std::uint64_t cross = 0;           // sum of template sample x window sample, all samples
  std::uint64_t templateEnergy = 0;  // sum of squared template samples
  std::uint64_t windowEnergy = 0;    // sum of squared window samples

  // cross / sqrt(templateEnergy x windowEnergy), 0.0 .. 1.0; 0 when either energy is 0
  // (an all-black window or template scores 0, as OpenCV's normalised correlation does).
  // Rounded; only for reports.
  double Value() const;
  // Whether Value() x 100 is strictly above threshold, decided on the integers. False
  // for a NaN threshold.
  bool TimesHundredAbove(double threshold) const;
};

// -1, 0 or 1 as a's score is below, equal to or above b's, decided on the integers.
int CompareScores(const ExactScore& a, const ExactScore& b);

}  // namespace desktop
