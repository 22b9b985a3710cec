// Normalised cross-correlation of a template over a picture, with OpenCV.
//
// Where the time goes on a full screen: OpenCV allocates about 100 MB of temporaries
// for every call (the integral images behind the normalisation), and faulting those
// pages in afresh costs more than the arithmetic. So freed memory is kept in the
// process, the heap it comes from is backed by huge pages, and the picture is matched
// in horizontal bands on every core, each band small enough to be served from that
// heap. The answer is the one a single pass over the whole picture gives.
#include "desktop/TemplateMatcher.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <thread>
#include <vector>

namespace desktop {
namespace {

// Scores this close to the best count as equal to it, so that exact copies of the
// template resolve to the first in row order whatever the rounding of each band.
constexpr double kTieTolerance = 1e-6;
// Bands run on one thread per core, up to this many.
constexpr unsigned kMaxThreads = 8;
// glibc's ceiling for serving a request from the heap rather than from a fresh mapping.
constexpr std::size_t kHeapRequestLimit = std::size_t{32} << 20;
// A band's two integral images (sum and squared sum, 3 channels of double) must each
// stay below the heap limit, or they would be mapped and faulted in afresh every time.
constexpr std::size_t kIntegralBudget = std::size_t{28} << 20;
// Below this many result positions a second thread costs more than it saves.
constexpr long long kMinPositionsToSplit = 64 * 1024;
// Heap set aside for huge pages: a full-HD search needs about 130 MB at its peak.
constexpr std::size_t kHugeBlock = std::size_t{16} << 20;
constexpr int kHugeBlocks = 16;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSystemAllocator = false;  // the sanitizer's allocator ignores these tunings
#else
constexpr bool kSystemAllocator = true;
#endif

// Grows the heap by blocks below the mapping threshold, asks for transparent huge pages
// over them and frees them again. The heap keeps them (nothing is trimmed), and the
// first touch of a 2 MiB huge page costs far less than that of 512 small pages, which
// is what makes the first search of a fresh process fast.
void ReserveHugePageHeap() {
  std::array<void*, kHugeBlocks> blocks{};
  for (void*& block : blocks) block = std::malloc(kHugeBlock);
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  const auto advise = [](std::uintptr_t from, std::uintptr_t to) {
    const std::uintptr_t start = (from + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t end = to & ~(kHuge - 1);
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
  };
  // Blocks cut one after the other from the top of the heap lie back to back: advising
  // them as one range also covers the seams between them.
  bool adjacent = blocks[0] != nullptr;
  for (std::size_t i = 1; i < blocks.size() && adjacent; ++i) {
    const auto gap = reinterpret_cast<std::uintptr_t>(blocks[i]) - reinterpret_cast<std::uintptr_t>(blocks[i - 1]);
    adjacent = blocks[i] != nullptr && gap >= kHugeBlock && gap < kHugeBlock + 4096;
  }
  if (adjacent) {
    advise(reinterpret_cast<std::uintptr_t>(blocks.front()),
           reinterpret_cast<std::uintptr_t>(blocks.back()) + kHugeBlock);
  } else {
    for (void* block : blocks)
      if (block) advise(reinterpret_cast<std::uintptr_t>(block), reinterpret_cast<std::uintptr_t>(block) + kHugeBlock);
  }
  for (void* block : blocks) std::free(block);
}

// Process-wide settings, made once before the first search.
void TuneProcessOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The bands are the parallelism; OpenCV's own threads inside each band would only
    // compete with them and cost a start-up of their own.
    cv::setNumThreads(1);
    if (!kSystemAllocator) return;
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHeapRequestLimit));
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    // One heap for all threads: memory that one band thread freed is warm for the next.
    mallopt(M_ARENA_MAX, 1);
    ReserveHugePageHeap();
  });
}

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

// A template as the matcher needs it: 8-bit, 3 channels.
bool ToBgr(cv::Mat& image) {
  if (image.depth() != CV_8U) image.convertTo(image, CV_8U);
  switch (image.channels()) {
    case 3:
      return true;
    case 1:
      cv::cvtColor(image, image, cv::COLOR_GRAY2BGR);
      return true;
    case 4:
      cv::cvtColor(image, image, cv::COLOR_BGRA2BGR);
      return true;
    default:
      return false;
  }
}

}  // namespace

struct TemplateMatcher::Impl {
  cv::Mat templ;
  // One score matrix per band, kept so that its memory stays warm between searches.
  std::vector<cv::Mat> scores;
  std::vector<double> bandMax;

  // Scores every band; false when OpenCV failed in any of them.
  bool ScoreBands(const cv::Mat& picture, const std::vector<Band>& bands);
  // The first position in row order whose score ties with the best.
  void PickFirstBest(const std::vector<Band>& bands, MatchResult& out) const;
};

bool TemplateMatcher::Impl::ScoreBands(const cv::Mat& picture, const std::vector<Band>& bands) {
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

void TemplateMatcher::Impl::PickFirstBest(const std::vector<Band>& bands, MatchResult& out) const {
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

TemplateMatcher::TemplateMatcher() : impl_(std::make_unique<Impl>()) { TuneProcessOnce(); }

TemplateMatcher::~TemplateMatcher() = default;

bool TemplateMatcher::LoadTemplate(const std::string& path) {
  impl_->templ.release();
  try {
    cv::Mat image = cv::imread(path, cv::IMREAD_ANYCOLOR);
    if (image.empty() || !ToBgr(image)) return false;
    impl_->templ = image;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

int TemplateMatcher::TemplateWidth() const { return impl_->templ.cols; }

int TemplateMatcher::TemplateHeight() const { return impl_->templ.rows; }

bool TemplateMatcher::Match(const Image& screen, MatchResult& out) {
  const cv::Mat& templ = impl_->templ;
  if (templ.empty() || screen.width < templ.cols || screen.height < templ.rows) return false;
  if (screen.pixels.size() < static_cast<std::size_t>(screen.width) * static_cast<std::size_t>(screen.height) * 3)
    return false;
  try {
    // The picture is only read; OpenCV wants a non-const pointer for the header.
    const cv::Mat picture(screen.height, screen.width, CV_8UC3, const_cast<std::uint8_t*>(screen.pixels.data()));
    const int resultRows = screen.height - templ.rows + 1;
    const int resultCols = screen.width - templ.cols + 1;
    const std::vector<Band> bands = PlanBands(resultRows, resultCols, screen.width, templ.rows);
    if (!impl_->ScoreBands(picture, bands)) return false;
    impl_->PickFirstBest(bands, out);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace desktop
