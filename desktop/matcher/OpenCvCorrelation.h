// The float cross-correlation of the template search, by OpenCV's matchTemplate.
#pragma once

#include "core/CorrelationProvider.h"

namespace desktop::match {

class OpenCvCorrelation final : public CorrelationProvider {
 public:
  bool CrossCorrelate(const ImageView& picture, const ImageView& templ, float* out, std::size_t outStride) override;
  CorrelationError ErrorBound() const override;
};

}  // namespace desktop::match
