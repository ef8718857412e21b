#pragma once
#include <array>
#include <cstdint>

#include "core/CarStorageBalance.h"
#include "core/FactoryLineBalance.h"
#include "core/PlayerLevelBalance.h"
#include "core/ShopLineBalance.h"

namespace dulcora {

class AppContext;

// The balance tables every price, income and capacity is computed from. One
// value per application run (a restart starts from these values again); only
// SellerMultiplier changes while the game runs. The tables are the game's own;
// a simulation may set other values before a run's scene loads.
class GameBalance {
 public:
  static GameBalance& Of(AppContext& app);

  // Truncation toward zero into a 32-bit integer, as prices, costs and counts
  // held as integers are converted. Out-of-range values saturate (the
  // conversion would otherwise be undefined and a huge price could wrap
  // negative); NaN gives 0.
  static std::int32_t Truncate(double value);

  std::int32_t SellerMultiplier = 1;
  ::dulcora::PlayerLevelBalance PlayerLevelBalance{150, 2};
  // Rows by the shop line's index.
  std::array<ShopLineBalance, 4> ShopLines{{
      {15, 15, 1, 1.05f},
      {700, 2000, 10, 1.05f},
      {10000, 25000, 50, 1.05f},
      {50000, 100000, 100, 1.05f},
  }};
  // Rows by the truck's line index.
  std::array<CarStorageBalance, 5> CarStorage{{
      {15, 1.17, 5},
      {1000, 1.17, 30},
      {2500, 1.17, 50},
      {7000, 1.17, 90},
      {20000, 1.17, 130},
  }};
  // Rows by the factory machine's line index; only the first line grows by 1.2.
  std::array<FactoryLineBalance, 5> FactoryLine{{
      {10, 1.2},
      {10000, 1.17},
      {25000, 1.17},
      {100000, 1.17},
      {500000, 1.17},
  }};
  // A seller upgrade's cost and a sale's income grow by these each level
  // (single-precision values widened, as the game computes them).
  double ShopUpgradeCostGrowth = static_cast<double>(1.15f);
  double ShopEarningGrowth = static_cast<double>(1.05f);
  // The special reward of the level-9 popup.
  double BigReward = 25000.0;
};

}  // namespace dulcora
