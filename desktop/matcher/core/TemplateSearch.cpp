// The search: an exact copy first, otherwise the provider's float map as a filter and
// exact scores for whatever the filter cannot rule out.
#include "TemplateSearch.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <thread>

namespace desktop::match {
namespace {

constexpr unsigned kMaxThreads = 8;
// Below this many placements a second thread costs more than it saves.
constexpr long long kMinPlacementsToSplit = 64 * 1024;
// Relative slack for the double arithmetic of the filter itself: each of its few
// operations rounds by at most 2^-53, far below this.
const double kSlack = std::ldexp(1.0, -40);

// Window energies of one band, row after row: column sums of squared samples over the
// template's height, then a running sum over its width. Integers throughout.
class WindowEnergies {
 public:
  WindowEnergies(const ImageView& picture, int templWidth, int templHeight)
      : picture_(picture), tw_(templWidth), th_(templHeight), columns_(static_cast<std::size_t>(picture.width)) {
    for (int j = 0; j < th_; ++j) AddRow(j, 1);
  }
  // Energies of result row y (call with y = 0, 1, 2 ... in turn) into out.
  void Row(int y, std::vector<std::uint64_t>& out) {
    if (y > 0) {
      AddRow(y - 1, -1);
      AddRow(y + th_ - 1, 1);
    }
    const int cols = picture_.width - tw_ + 1;
    out.resize(static_cast<std::size_t>(cols));
    std::uint64_t sum = 0;
    for (int x = 0; x < tw_; ++x) sum += columns_[static_cast<std::size_t>(x)];
    for (int x = 0; x < cols; ++x) {
      out[static_cast<std::size_t>(x)] = sum;
      if (x + tw_ < picture_.width)
        sum += columns_[static_cast<std::size_t>(x + tw_)] - columns_[static_cast<std::size_t>(x)];
    }
  }

 private:
  void AddRow(int y, int sign) {
    const std::uint8_t* p = picture_.Row(y);
    for (int x = 0; x < picture_.width; ++x, p += 3) {
      const std::uint64_t e = static_cast<std::uint64_t>(p[0]) * p[0] + static_cast<std::uint64_t>(p[1]) * p[1] +
                              static_cast<std::uint64_t>(p[2]) * p[2];
      columns_[static_cast<std::size_t>(x)] += sign > 0 ? e : -e;  // wraps back: never below zero in the end
    }
  }

  ImageView picture_;
  int tw_, th_;
  std::vector<std::uint64_t> columns_;
};

std::uint64_t Energy(const ImageView& image) {
  std::uint64_t sum = 0;
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* p = image.Row(y);
    std::uint64_t row = 0;
    for (int i = 0; i < image.width * 3; ++i) row += static_cast<std::uint32_t>(p[i]) * p[i];
    sum += row;
  }
  return sum;
}

std::uint64_t SampleSum(const ImageView& image) {
  std::uint64_t sum = 0;
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* p = image.Row(y);
    for (int i = 0; i < image.width * 3; ++i) sum += p[i];
  }
  return sum;
}

// Row order of placements: upper row first, then further left.
bool Before(int x1, int y1, int x2, int y2) { return y1 != y2 ? y1 < y2 : x1 < x2; }

}  // namespace

TemplateSearch::TemplateSearch(CorrelationProvider& provider, SearchOptions options)
    : provider_(provider), options_(options) {}

int TemplateSearch::Threads() const {
  if (options_.threads > 0) return options_.threads;
  static const int cores = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads));
  return cores;
}

bool TemplateSearch::Find(const ImageView& picture, const ImageView& templ, Placement& out) {
  stats_ = {};
  if (templ.width <= 0 || templ.height <= 0 || picture.width < templ.width || picture.height < templ.height)
    return false;
  templEnergy_ = Energy(templ);
  // An all-black template scores 0 everywhere: the first placement is the answer.
  if (templEnergy_ == 0) {
    out = {0, 0, ScoreAt(picture, templ, 0, 0)};
    return true;
  }
  // An exact copy p* scores exactly 1, the greatest possible score: the answer is the
  // first placement up to p* that also scores exactly 1 (see FindFirstProportional).
  int x = 0, y = 0;
  if (FindFirstCopy(picture, templ, x, y)) {
    int qx = 0, qy = 0;
    if (FindFirstProportional(picture, templ, x, y, qx, qy)) {
      x = qx;
      y = qy;
    }
    out = {x, y, ScoreAt(picture, templ, x, y)};
    stats_.exactCopy = true;
    return true;
  }
  templSum_ = SampleSum(templ);
  return FindWithProvider(picture, templ, out);
}

std::vector<TemplateSearch::Band>& TemplateSearch::PlanBands(const ImageView& picture, const ImageView& templ) {
  const int resultRows = picture.height - templ.height + 1;
  const int resultCols = picture.width - templ.width + 1;
  const long long placements = static_cast<long long>(resultRows) * resultCols;
  const int threads = Threads();
  int count = placements < kMinPlacementsToSplit ? 1 : std::min(threads, resultRows);
  const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 3 * sizeof(float);
  const auto fits = [&](int n) {
    const int rows = (resultRows + n - 1) / n + templ.height - 1;  // picture rows of a band
    return static_cast<std::size_t>(rows) * rowBytes <= options_.bandBytes;
  };
  while (count < resultRows && !fits(count)) ++count;
  if (bands_.size() < static_cast<std::size_t>(count)) bands_.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    Band& band = bands_[static_cast<std::size_t>(i)];
    band.first = static_cast<int>(static_cast<long long>(resultRows) * i / count);
    band.rows = static_cast<int>(static_cast<long long>(resultRows) * (i + 1) / count) - band.first;
    band.map.resize(static_cast<std::size_t>(band.rows) * static_cast<std::size_t>(resultCols));
    band.ok = false;
  }
  stats_.bands = count;
  return bands_;
}

template <typename Work>
void TemplateSearch::RunBands(std::size_t count, Work work) {
  std::atomic<std::size_t> next{0};
  const auto loop = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < count;) work(i);
  };
  std::vector<std::thread> helpers;
  const std::size_t wanted = std::min(count, static_cast<std::size_t>(Threads())) - 1;
  try {
    while (helpers.size() < wanted) helpers.emplace_back(loop);
  } catch (const std::exception&) {
    // Fewer threads to be had: the ones there are (this one at least) do every band.
  }
  loop();
  for (std::thread& helper : helpers) helper.join();
}

// Phase one of a band: the provider's map, and the exact score of the placement the map
// rates best, whose score is a floor under the answer's.
void TemplateSearch::ScoreBand(const ImageView& picture, const ImageView& templ, Band& band) {
  const ImageView rows = picture.Rows(band.first, band.rows + templ.height - 1);
  const int cols = picture.width - templ.width + 1;
  try {
    band.ok = provider_.CrossCorrelate(rows, templ, band.map.data(), static_cast<std::size_t>(cols));
  } catch (const std::exception&) {
    band.ok = false;
  }
  if (!band.ok) return;
  const CorrelationError error = provider_.ErrorBound();
  band.leak = error.absolute * static_cast<double>(templSum_) * std::sqrt(static_cast<double>(Energy(rows)));
  WindowEnergies energies(rows, templ.width, templ.height);
  std::vector<std::uint64_t> w;
  double best = -1;
  for (int y = 0; y < band.rows; ++y) {
    energies.Row(y, w);
    const float* c = band.map.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(cols);
    for (int x = 0; x < cols; ++x) {
      if (w[static_cast<std::size_t>(x)] == 0) continue;
      const double v = std::max(0.0, static_cast<double>(c[x]));
      const double rated = v * v / static_cast<double>(w[static_cast<std::size_t>(x)]);
      if (rated > best) {
        best = rated;
        band.floorX = x;
        band.floorY = band.first + y;
      }
    }
  }
  band.floor = best < 0 ? ExactScore{} : ScoreAt(picture, templ, band.floorX, band.floorY);
  if (best < 0) band.floorX = band.floorY = 0;
}

// Why the filter keeps every placement that could tie with the answer. The provider
// promises |c - C| <= r C + leak, c its value, C the exact cross-correlation, leak the
// band's absolute term. Hence C <= (c + leak) / (1 - r) =: a, and the exact score
// S = C / sqrt(T W) is at most a / sqrt(T W). The answer's score is at least the floor
// F (the exact score of some real placement). A placement with a / sqrt(T W) < F, that
// is a^2 < F^2 T W, scores below F and so below the answer: it cannot tie. Every other
// placement is kept, with its bound U = a / sqrt(T W). The test is made with F rounded
// down and with a slack far above the rounding of its few double operations; a value
// that is not a number is always kept. Placements with W = 0 score exactly 0 and are
// covered by the rule for an answer of score 0.
void TemplateSearch::Collect(const ImageView& picture, const ImageView& templ, const Band& band, double floor,
                             std::vector<Candidate>& out) const {
  const ImageView rows = picture.Rows(band.first, band.rows + templ.height - 1);
  const int cols = picture.width - templ.width + 1;
  const double r = provider_.ErrorBound().relative;
  const double t = static_cast<double>(templEnergy_);
  const double floorSquared = floor * floor * (1 - kSlack);
  WindowEnergies energies(rows, templ.width, templ.height);
  std::vector<std::uint64_t> w;
  for (int y = 0; y < band.rows; ++y) {
    energies.Row(y, w);
    const float* c = band.map.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(cols);
    for (int x = 0; x < cols; ++x) {
      const std::uint64_t energy = w[static_cast<std::size_t>(x)];
      if (energy == 0) continue;
      const double a = (static_cast<double>(c[x]) + band.leak) / (1 - r);
      if (!std::isfinite(a)) {
        out.push_back({HUGE_VAL, x, band.first + y});
        continue;
      }
      if (a <= 0) continue;  // C <= 0: the score is 0
      const double tw = t * static_cast<double>(energy);
      if (a * a < floorSquared * tw) continue;
      out.push_back({a / std::sqrt(tw) * (1 + kSlack), x, band.first + y});
    }
  }
}

bool TemplateSearch::FindWithProvider(const ImageView& picture, const ImageView& templ, Placement& out) {
  std::vector<Band>& bands = PlanBands(picture, templ);
  const std::size_t count = static_cast<std::size_t>(stats_.bands);
  RunBands(count, [&](std::size_t i) { ScoreBand(picture, templ, bands[i]); });
  for (std::size_t i = 0; i < count; ++i)
    if (!bands[i].ok) return false;

  // The floor: the best exact score among the bands' most promising placements.
  ExactScore floor = bands[0].floor;
  for (std::size_t i = 1; i < count; ++i)
    if (CompareScores(bands[i].floor, floor) > 0) floor = bands[i].floor;
  const double floorValue = floor.Value() * (1 - kSlack);

  std::vector<std::vector<Candidate>> kept(count);
  RunBands(count, [&](std::size_t i) { Collect(picture, templ, bands[i], floorValue, kept[i]); });
  std::vector<Candidate> candidates;
  for (const std::vector<Candidate>& band : kept) candidates.insert(candidates.end(), band.begin(), band.end());

  // Best bounds first: once a bound falls below the best exact score found, no later
  // placement can reach it.
  std::sort(candidates.begin(), candidates.end(),
            [](const Candidate& a, const Candidate& b) { return a.upper > b.upper; });
  bool found = false;
  Placement best;
  double bestLow = 0;
  for (const Candidate& c : candidates) {
    if (found && c.upper < bestLow) break;
    const ExactScore score = ScoreAt(picture, templ, c.x, c.y);
    ++stats_.rescored;
    const int order = found ? CompareScores(score, best.score) : 1;
    if (order > 0 || (order == 0 && Before(c.x, c.y, best.x, best.y))) {
      best = {c.x, c.y, score};
      bestLow = score.Value() * (1 - kSlack);
      found = true;
    }
  }
  // Every placement scores 0 (no candidate, or only zeros): the first one is the answer.
  if (!found || best.score.Value() == 0) best = {0, 0, ScoreAt(picture, templ, 0, 0)};
  out = best;
  return true;
}

}  // namespace desktop::match
