#include "core/FormatMoneys.h"

#include "platform/Culture.h"

namespace dulcora {

std::string FormatMoneys::FormatMoney(double amount, const Culture& culture) {
  std::size_t i = 0;
  double v = amount;
  while (i + 1 < names.size() && v >= 1000) {
    v /= 1000;
    ++i;
  }
  return culture.HashDotHash(v) + std::string(names[i]);
}

}  // namespace dulcora
