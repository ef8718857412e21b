#pragma once
#include <cstdint>
#include <vector>

#include "host/Ref.h"

namespace dulcora {

// The looks a product goes through on its belt, one shown at a time.
class ProductStages {
 public:
  // Hides the visible stage and shows the next, if the product has one.
  static void Next(std::vector<ObjectRef>& stages, std::int32_t& counter);
};

}  // namespace dulcora
