#include "services/SeededRandom.h"

#include <algorithm>

namespace dulcora {

namespace {

constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
// The stream of the published PCG32 reference output, so the raw sequence can
// be checked against it.
constexpr std::uint64_t kStream = 54;

}  // namespace

SeededRandom::SeededRandom(std::uint64_t seed) : increment_((kStream << 1u) | 1u) {
  NextU32();
  state_ += seed;
  NextU32();
}

std::uint32_t SeededRandom::NextU32() {
  const std::uint64_t old = state_;
  state_ = old * kMultiplier + increment_;
  const auto xorShifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rotation = static_cast<std::uint32_t>(old >> 59u);
  return (xorShifted >> rotation) | (xorShifted << ((32u - rotation) & 31u));
}

// Lemire's multiply-and-shift, redrawing the few low products that would
// make some results more likely than others.
std::uint32_t SeededRandom::Below(std::uint32_t bound) {
  if (bound == 0) return 0;
  std::uint64_t product = static_cast<std::uint64_t>(NextU32()) * bound;
  auto low = static_cast<std::uint32_t>(product);
  if (low < bound) {
    const std::uint32_t threshold = (0u - bound) % bound;
    while (low < threshold) {
      product = static_cast<std::uint64_t>(NextU32()) * bound;
      low = static_cast<std::uint32_t>(product);
    }
  }
  return static_cast<std::uint32_t>(product >> 32u);
}

int SeededRandom::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // The span can reach 2^32 - 1, which only the unsigned type holds.
  const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) -
                                               static_cast<std::int64_t>(minInclusive));
  return static_cast<int>(static_cast<std::int64_t>(minInclusive) + Below(span));
}

float SeededRandom::RangeFloat(float minInclusive, float maxInclusive) {
  // 24 bits, the float's precision, spread over [0, 1] with both ends reachable.
  const double unit = static_cast<double>(NextU32() >> 8u) / 16777215.0;
  const double span = static_cast<double>(maxInclusive) - static_cast<double>(minInclusive);
  const auto value = static_cast<float>(static_cast<double>(minInclusive) + span * unit);
  // Rounding to float must not step outside the bounds.
  return std::clamp(value, std::min(minInclusive, maxInclusive),
                    std::max(minInclusive, maxInclusive));
}

}  // namespace dulcora
