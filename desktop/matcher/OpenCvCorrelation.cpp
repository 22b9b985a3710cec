#include "OpenCvCorrelation.h"

#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace desktop::match {
namespace {

cv::Mat FloatCopy(const ImageView& image) {
  // OpenCV only reads the picture; its header wants a non-const pointer.
  const cv::Mat bytes(image.height, image.width, CV_8UC3, const_cast<std::uint8_t*>(image.data), image.stride);
  cv::Mat floats;
  bytes.convertTo(floats, CV_32F);  // exact: every byte is a float
  return floats;
}

}  // namespace

// The pictures go in as 32-bit floats, not bytes: for float input OpenCV correlates
// with transforms in double precision, for byte input in single precision, whose
// leakage from bright surroundings into a dark window would make the filter keep far
// more placements.
bool OpenCvCorrelation::CrossCorrelate(const ImageView& picture, const ImageView& templ, float* out,
                                       std::size_t outStride) {
  const int rows = picture.height - templ.height + 1;
  const int cols = picture.width - templ.width + 1;
  cv::Mat result(rows, cols, CV_32F, out, outStride * sizeof(float));
  cv::matchTemplate(FloatCopy(picture), FloatCopy(templ), result, cv::TM_CCORR);
  // matchTemplate writes into the given memory when its size and type already fit.
  return result.data == reinterpret_cast<uchar*>(out) && result.rows == rows && result.cols == cols;
}

// The bound, and why it holds for this use of OpenCV:
// - relative: each channel's correlation, computed in double, is rounded to float once,
//   and the three channels are summed in float: three roundings of at most 2^-24 of a
//   partial sum that is at most C (all terms are non-negative), 3 x 2^-24 < 2^-22 in
//   all. Claimed: 2^-20.
// - absolute: the error of a double-precision FFT correlation of n points is bounded by
//   about 3 log2(n) eta |t|_1 |w|_2 with eta about 7 x 2^-53 (Higham, Accuracy and
//   Stability of Numerical Algorithms, section 24.1: |FFT error| <= log2(n) eta |x|_2
//   per transform; the pointwise product of the spectra adds |t|_1 as the bound of the
//   template's spectrum). For transforms below 2^26 points that is below
//   3 x 26 x 7 x 2^-53 < 2^-43 of |t|_1 sqrt(E). Claimed: 2^-36.
// The test OpenCvCorrelationStaysInsideItsBound measures both on bright and dark
// pictures and finds the errors at least eight times smaller than claimed.
CorrelationError OpenCvCorrelation::ErrorBound() const { return {std::ldexp(1.0, -20), std::ldexp(1.0, -36)}; }

}  // namespace desktop::match
