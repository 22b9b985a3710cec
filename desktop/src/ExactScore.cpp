#include "desktop/ExactScore.h"

#include <array>
#include <cmath>

namespace desktop {
namespace {

// GCC and Clang (MinGW included) have 128-bit integers on 64-bit targets.
__extension__ typedef unsigned __int128 U128;

// An unsigned integer of 512 bits, enough for every product below: at most a 14-bit
// factor, two 64-bit factors and a shift of 220 bits, or four 64-bit factors.
class Wide {
 public:
  explicit Wide(std::uint64_t v) { limbs_[0] = v; }
  Wide& operator*=(std::uint64_t factor) {
    std::uint64_t carry = 0;
    for (std::uint64_t& limb : limbs_) {
      const U128 product = static_cast<U128>(limb) * factor + carry;
      limb = static_cast<std::uint64_t>(product);
      carry = static_cast<std::uint64_t>(product >> 64);
    }
    return *this;
  }
  Wide& operator<<=(unsigned bits) {
    const unsigned whole = bits / 64;
    const unsigned part = bits % 64;
    for (std::size_t i = kLimbs; i-- > 0;) {
      std::uint64_t v = i >= whole ? limbs_[i - whole] << part : 0;
      if (part && i > whole) v |= limbs_[i - whole - 1] >> (64 - part);
      limbs_[i] = v;
    }
    return *this;
  }
  friend int Compare(const Wide& a, const Wide& b) {
    for (std::size_t i = kLimbs; i-- > 0;)
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    return 0;
  }

 private:
  static constexpr std::size_t kLimbs = 8;
  std::array<std::uint64_t, kLimbs> limbs_{};
};

bool ScoresZero(const ExactScore& s) { return s.cross == 0 || s.templateEnergy == 0 || s.windowEnergy == 0; }

}  // namespace

double ExactScore::Value() const {
  if (ScoresZero(*this)) return 0.0;
  const long double energy = static_cast<long double>(templateEnergy) * static_cast<long double>(windowEnergy);
  return static_cast<double>(static_cast<long double>(cross) / std::sqrt(energy));
}

// a = ca / sqrt(Ta Wa) against b = cb / sqrt(Tb Wb), both positive: the same order as
// ca² Tb Wb against cb² Ta Wa.
int CompareScores(const ExactScore& a, const ExactScore& b) {
  const bool aZero = ScoresZero(a);
  const bool bZero = ScoresZero(b);
  if (aZero || bZero) return aZero == bZero ? 0 : (aZero ? -1 : 1);
  Wide left(a.cross);
  left *= a.cross;
  left *= b.templateEnergy;
  left *= b.windowEnergy;
  Wide right(b.cross);
  right *= b.cross;
  right *= a.templateEnergy;
  right *= a.windowEnergy;
  return Compare(left, right);
}

// s = c / sqrt(T W) lies in [0, 1] (Cauchy-Schwarz). With the threshold t = m 2^-k
// (m an integer), 100 s > t is 10^4 c² 2^(2k) > m² T W, both sides integers.
bool ExactScore::TimesHundredAbove(double threshold) const {
  if (std::isnan(threshold)) return false;
  if (threshold < 0) return true;       // 100 s >= 0 > t
  if (ScoresZero(*this)) return false;  // 0 > t is false for t >= 0
  if (threshold >= 100) return false;   // 100 s <= 100 <= t
  // A positive score is at least 1 / sqrt(T W) > 2^-64 (T and W are below 2^64), so
  // 100 s > 2^-58 exceeds every smaller threshold.
  if (threshold < std::ldexp(1.0, -58)) return true;
  int exponent = 0;
  const double fraction = std::frexp(threshold, &exponent);                // t = fraction 2^exponent
  std::uint64_t m = static_cast<std::uint64_t>(std::ldexp(fraction, 53));  // exact: 53 bits
  int k = 53 - exponent;  // t = m 2^-k; 2^-58 <= t < 100 puts k between 46 and 110
  while (k > 0 && (m & 1) == 0) {
    m >>= 1;
    --k;
  }
  Wide left(10000);
  left *= cross;
  left *= cross;
  left <<= static_cast<unsigned>(2 * k);
  Wide right(m);
  right *= m;
  right *= templateEnergy;
  right *= windowEnergy;
  return Compare(left, right) > 0;
}

}  // namespace desktop
