/*
 * Fetches the run's balance tables and turns computed doubles into 32-bit integers with a defined
 * result for every input.
 */
#include "core/GameBalance.h"

#include <cmath>
#include <limits>

#include "host/AppContext.h"

namespace dulcora {

GameBalance& GameBalance::Of(AppContext& app) {
  return app.State<GameBalance>();
}

std::int32_t GameBalance::Truncate(double value) {
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  // NaN fails both comparisons below and would reach the cast.
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(kMax)) return kMax;
  if (value <= static_cast<double>(kMin)) return kMin;
  return static_cast<std::int32_t>(value);
}

}  // namespace dulcora
