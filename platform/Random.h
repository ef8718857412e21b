#pragma once
#include <cstdint>

namespace dulcora {

class Random {
 public:
  virtual ~Random() = default;
  // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  virtual int Range(int minInclusive, int maxExclusive) = 0;
  // A float in [minInclusive, maxInclusive].
  virtual float RangeFloat(float minInclusive, float maxInclusive) = 0;
};

}  // namespace dulcora
