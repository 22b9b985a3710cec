// What the template matcher takes from its platform: the float correlation that filters
// the candidates (OpenCV's on Linux, Eigen's FFT on Windows).
#pragma once

#include <memory>

#include "core/CorrelationProvider.h"

namespace desktop {

std::unique_ptr<match::CorrelationProvider> MakePlatformCorrelation();

}  // namespace desktop
