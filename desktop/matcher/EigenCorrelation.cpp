// Correlation through the convolution theorem, in double precision: each picture row
// (its blue, green and red samples side by side, 3 x width of them) and each template
// row likewise; a two-dimensional transform of both, the product of the picture's
// spectrum with the template's conjugate, one inverse transform. The samples of one
// pixel stay neighbours, so the sum over a window at a column offset of 3 x (x) is the
// sum over all three channels of the placement at x: one transform for all channels.
#include "EigenCorrelation.h"

#include <cmath>
#include <complex>
#include <exception>
#include <unsupported/Eigen/FFT>
#include <vector>

namespace desktop::match {
namespace {

using Complex = std::complex<double>;

// The smallest even length of at least n whose factors are 2, 3 and 5: the lengths the
// transform handles fastest.
std::size_t FastLength(std::size_t n) {
  for (std::size_t m = std::max<std::size_t>(n, 2);; ++m) {
    if (m % 2 != 0) continue;
    std::size_t r = m;
    for (const std::size_t f : {2, 3, 5})
      while (r % f == 0) r /= f;
    if (r == 1) return m;
  }
}

// The spectrum of an image of bytes padded with zeros to rows x cols samples, stored
// column by column of the half spectrum: spectrum[k * rows + y].
class Spectrum {
 public:
  Spectrum(std::size_t rows, std::size_t cols) : rows_(rows), cols_(cols), half_(cols / 2 + 1), data_(half_ * rows) {}

  void Forward(const ImageView& image, Eigen::FFT<double>& rowFft, Eigen::FFT<double>& colFft) {
    std::vector<double> row(cols_, 0.0);
    std::vector<Complex> rowSpectrum(half_);
    const std::size_t samples = static_cast<std::size_t>(image.width) * 3;
    for (int y = 0; y < image.height; ++y) {
      const std::uint8_t* src = image.Row(y);
      for (std::size_t i = 0; i < samples; ++i) row[i] = src[i];
      rowFft.fwd(rowSpectrum.data(), row.data(), static_cast<Eigen::Index>(cols_));
      for (std::size_t k = 0; k < half_; ++k) data_[k * rows_ + static_cast<std::size_t>(y)] = rowSpectrum[k];
    }
    std::vector<Complex> column(rows_);
    for (std::size_t k = 0; k < half_; ++k) {
      Complex* c = &data_[k * rows_];
      colFft.fwd(column.data(), c, static_cast<Eigen::Index>(rows_));
      std::copy(column.begin(), column.end(), c);
    }
  }

  // this = this x conj(other), element by element.
  void MultiplyByConjugate(const Spectrum& other) {
    for (std::size_t i = 0; i < data_.size(); ++i) data_[i] *= std::conj(other.data_[i]);
  }

  // The inverse transform; row y of the result for y < outRows, every third sample
  // from 0 up to outCols, goes to out[y * outStride + x].
  void Inverse(Eigen::FFT<double>& rowFft, Eigen::FFT<double>& colFft, int outRows, int outCols, float* out,
               std::size_t outStride) {
    std::vector<Complex> column(rows_);
    for (std::size_t k = 0; k < half_; ++k) {
      Complex* c = &data_[k * rows_];
      colFft.inv(column.data(), c, static_cast<Eigen::Index>(rows_));
      std::copy(column.begin(), column.end(), c);
    }
    std::vector<Complex> rowSpectrum(half_);
    std::vector<double> row(cols_);
    for (int y = 0; y < outRows; ++y) {
      for (std::size_t k = 0; k < half_; ++k) rowSpectrum[k] = data_[k * rows_ + static_cast<std::size_t>(y)];
      rowFft.inv(row.data(), rowSpectrum.data(), static_cast<Eigen::Index>(cols_));
      float* dst = out + static_cast<std::size_t>(y) * outStride;
      for (int x = 0; x < outCols; ++x) dst[x] = static_cast<float>(row[static_cast<std::size_t>(x) * 3]);
    }
  }

 private:
  std::size_t rows_;
  std::size_t cols_;
  std::size_t half_;
  std::vector<Complex> data_;
};

}  // namespace

bool EigenCorrelation::CrossCorrelate(const ImageView& picture, const ImageView& templ, float* out,
                                      std::size_t outStride) {
  const int outRows = picture.height - templ.height + 1;
  const int outCols = picture.width - templ.width + 1;
  if (outRows <= 0 || outCols <= 0 || templ.width <= 0 || templ.height <= 0) return false;
  try {
    // No wrap-around reaches a wanted output: the picture fits the transform whole, and
    // a window that starts inside the output range ends inside the picture.
    const std::size_t rows = FastLength(static_cast<std::size_t>(picture.height));
    const std::size_t cols = FastLength(static_cast<std::size_t>(picture.width) * 3);
    // Transform objects keep their plans (twiddle factors) for the lengths they have
    // seen: one set per thread, so that calls from several threads stay apart and
    // repeated searches reuse them.
    thread_local Eigen::FFT<double> rowFft(Eigen::FFT<double>::impl_type(), Eigen::FFT<double>::HalfSpectrum);
    thread_local Eigen::FFT<double> colFft;
    Spectrum p(rows, cols);
    p.Forward(picture, rowFft, colFft);
    {
      Spectrum t(rows, cols);
      t.Forward(templ, rowFft, colFft);
      p.MultiplyByConjugate(t);
    }
    p.Inverse(rowFft, colFft, outRows, outCols, out, outStride);
    return true;
  } catch (const std::exception&) {
    return false;  // out of memory for the transform
  }
}

// The bound, and why it holds:
// - relative: the result is rounded to float once: 2^-24 of a value that is at most C
//   plus the absolute error. Claimed: 2^-20.
// - absolute: a double-precision FFT correlation of n points errs by at most about
//   3 log2(n) eta |t|_1 |w|_2, eta a few times 2^-53 (each transform errs by
//   log2(n) eta |x|_2; the template's spectrum is bounded by |t|_1). For transforms
//   below 2^26 points that is below 2^-44 |t|_1 sqrt(E). Claimed: 2^-36, as for the
//   OpenCV provider, whose transforms are also in double.
CorrelationError EigenCorrelation::ErrorBound() const { return {std::ldexp(1.0, -20), std::ldexp(1.0, -36)}; }

}  // namespace desktop::match
