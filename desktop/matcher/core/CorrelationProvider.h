// The one costly piece of the template search that depends on a numeric library: the
// plain cross-correlation of a template over every placement in a picture, in floating
// point. The search uses it only as a filter and decides with exact integers, so a
// provider needs to be fast and to state its error bound, not to be exact.
#pragma once

#include <cstddef>

#include "ImageView.h"

namespace desktop::match {

// A provider promises, for every placement p of the template t over the picture w:
//
//   |computed(p) - C(p)| <= relative * C(p) + absolute * |t|_1 * sqrt(E)
//
// where C(p) is the exact sum over all samples of t times the window at p (an integer),
// |t|_1 the sum of the template's samples and E the sum of the squared samples of the
// whole picture handed to that call. The second term is where FFT-based correlation
// leaks: its error scales with the energy of everything transformed together, not only
// with the window's.
struct CorrelationError {
  double relative = 0;
  double absolute = 0;
};

class CorrelationProvider {
 public:
  virtual ~CorrelationProvider() = default;

  // Writes, for every placement (x, y) of templ inside picture, the cross-correlation
  // into out[y * outStride + x]: picture.height - templ.height + 1 rows of
  // picture.width - templ.width + 1 values. templ fits inside picture. False when it
  // could not compute them. Called from several threads at once, each with its own
  // picture rows and output.
  virtual bool CrossCorrelate(const ImageView& picture, const ImageView& templ, float* out, std::size_t outStride) = 0;
  virtual CorrelationError ErrorBound() const = 0;

 protected:
  CorrelationProvider() = default;
  CorrelationProvider(const CorrelationProvider&) = default;
  CorrelationProvider& operator=(const CorrelationProvider&) = default;
};

}  // namespace desktop::match
