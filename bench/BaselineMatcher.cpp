// The template matcher as it was before the exact search: OpenCV's normalised
// correlation over bands of the screen on every core, scores within 1e-6 of the best
// counted as equal. Kept unchanged (apart from its process tuning, which the benchmark
// makes once for both matchers) as the peer of the benchmark.
#include "BaselineMatcher.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <thread>
#include <vector>

namespace bench {
namespace {

// Scores this close to the best count as equal to it, so that exact copies of the
// template resolve to the first in row order whatever the rounding of each band.
constexpr double kTieTolerance = 1e-6;
// Bands run on one thread per core, up to this many.
constexpr unsigned kMaxThreads = 8;
// A band's two integral images (sum and squared sum, 3 channels of double) must each
// stay below the heap limit, or they would be mapped and faulted in afresh every time.
constexpr std::size_t kIntegralBudget = std::size_t{28} << 20;
// Below this many result positions a second thread costs more than it saves.
constexpr long long kMinPositionsToSplit = 64 * 1024;
int Threads() {
  static const int threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads));
  return threads;
}

struct Band {
  int first = 0;  // first result row
  int rows = 0;   // result rows
};

std::vector<Band> PlanBands(int resultRows, int resultCols, int screenCols, int templRows) {
  const long long positions = static_cast<long long>(resultRows) * resultCols;
  const int threads = Threads();
  int count = positions < kMinPositionsToSplit ? 1 : std::min(threads, resultRows);
  const std::size_t integralRowBytes = (static_cast<std::size_t>(screenCols) + 1) * 3 * sizeof(double);
  const auto fits = [&](int n) {
    const int rows = (resultRows + n - 1) / n + templRows;  // screen rows of a band, plus one integral row
    return static_cast<std::size_t>(rows) * integralRowBytes <= kIntegralBudget;
  };
  while (count < resultRows && !fits(count)) count = std::min(resultRows, count + threads);
  std::vector<Band> bands;
  for (int i = 0; i < count; ++i) {
    const int first = static_cast<int>(static_cast<long long>(resultRows) * i / count);
    const int end = static_cast<int>(static_cast<long long>(resultRows) * (i + 1) / count);
    if (end > first) bands.push_back({first, end - first});
  }
  return bands;
}

}  // namespace

struct BaselineMatcher::Impl {
  cv::Mat templ;
  // One score matrix per band, kept so that its memory stays warm between searches.
  std::vector<cv::Mat> scores;
  std::vector<double> bandMax;

  // Scores every band; false when OpenCV failed in any of them.
  bool ScoreBands(const cv::Mat& picture, const std::vector<Band>& bands);
  // The first position in row order whose score ties with the best.
  void PickFirstBest(const std::vector<Band>& bands, desktop::MatchResult& out) const;
};

bool BaselineMatcher::Impl::ScoreBands(const cv::Mat& picture, const std::vector<Band>& bands) {
  if (scores.size() < bands.size()) scores.resize(bands.size());
  bandMax.assign(bands.size(), -std::numeric_limits<double>::infinity());
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  const auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < bands.size();) {
      try {
        const cv::Mat rows = picture.rowRange(bands[i].first, bands[i].first + bands[i].rows + templ.rows - 1);
        cv::matchTemplate(rows, templ, scores[i], cv::TM_CCORR_NORMED);
        cv::minMaxLoc(scores[i], nullptr, &bandMax[i]);
      } catch (const std::exception&) {
        failed = true;
      }
    }
  };
  std::vector<std::thread> helpers;
  const std::size_t wanted = std::min(bands.size(), static_cast<std::size_t>(Threads())) - 1;
  try {
    while (helpers.size() < wanted) helpers.emplace_back(work);
  } catch (const std::exception&) {
    // Fewer threads to be had: the ones there are (this one at least) do every band.
  }
  work();
  for (std::thread& helper : helpers) helper.join();
  return !failed;
}

void BaselineMatcher::Impl::PickFirstBest(const std::vector<Band>& bands, desktop::MatchResult& out) const {
  const double best = *std::max_element(bandMax.begin(), bandMax.end());
  const double floor = best - kTieTolerance;
  for (std::size_t i = 0; i < bands.size(); ++i) {
    if (!(bandMax[i] >= floor)) continue;
    for (int y = 0; y < scores[i].rows; ++y) {
      const float* row = scores[i].ptr<float>(y);
      for (int x = 0; x < scores[i].cols; ++x) {
        if (row[x] >= floor) {
          out.x = x;
          out.y = bands[i].first + y;
          out.score = best;
          return;
        }
      }
    }
  }
  // Only NaN scores: report the first position, as a plain search would.
  out.x = 0;
  out.y = 0;
  out.score = best;
}

BaselineMatcher::BaselineMatcher() : impl_(std::make_unique<Impl>()) {}

BaselineMatcher::~BaselineMatcher() = default;

bool BaselineMatcher::Match(const cv::Mat& templ, const desktop::Image& screen, desktop::MatchResult& out) {
  impl_->templ = templ;
  if (templ.empty() || screen.width < templ.cols || screen.height < templ.rows) return false;
  const cv::Mat picture(screen.height, screen.width, CV_8UC3, const_cast<std::uint8_t*>(screen.pixels.data()));
  const int resultRows = screen.height - templ.rows + 1;
  const int resultCols = screen.width - templ.cols + 1;
  const std::vector<Band> bands = PlanBands(resultRows, resultCols, screen.width, templ.rows);
  if (!impl_->ScoreBands(picture, bands)) return false;
  impl_->PickFirstBest(bands, out);
  return true;
}

}  // namespace bench
