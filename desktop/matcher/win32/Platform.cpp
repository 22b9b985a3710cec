// The Windows build's part of the template matcher: Eigen's FFT as the float
// correlation (OpenCV is not built for the cross compiler).
#include "EigenCorrelation.h"
#include "PlatformCorrelation.h"
#include "desktop/TemplateMatcher.h"

namespace desktop {

// The process tuning of the Linux build is about glibc's heap and OpenCV's threads;
// neither is here.
void TuneProcessForSearches() {}

std::unique_ptr<match::CorrelationProvider> MakePlatformCorrelation() {
  return std::make_unique<match::EigenCorrelation>();
}

}  // namespace desktop
