#pragma once
#include <cstdint>

#include "platform/Random.h"

namespace dulcora {

// PCG32 (O'Neill's permuted congruential generator, XSH-RR output): the same
// seed gives the same sequence with every compiler and standard library,
// which the standard distributions do not promise.
class SeededRandom final : public Random {
 public:
  explicit SeededRandom(std::uint64_t seed);

  int Range(int minInclusive, int maxExclusive) override;
  float RangeFloat(float minInclusive, float maxInclusive) override;

  // The next raw 32-bit output.
  std::uint32_t NextU32();
  // Uniform in [0, bound) without modulo bias; 0 when bound is 0.
  std::uint32_t Below(std::uint32_t bound);

 private:
  std::uint64_t state_ = 0;
  std::uint64_t increment_ = 0;
};

}  // namespace dulcora
