// The float cross-correlation of the template search, by Eigen's FFT module (header
// only, so that builds without OpenCV, the Windows one, have a provider).
#pragma once

#include "core/CorrelationProvider.h"

namespace desktop::match {

class EigenCorrelation final : public CorrelationProvider {
 public:
  bool CrossCorrelate(const ImageView& picture, const ImageView& templ, float* out, std::size_t outStride) override;
  CorrelationError ErrorBound() const override;
};

}  // namespace desktop::match
