/*
 * Checks the balance tables and the conversion of large amounts to int. The tables are reached
 * through an AppContext, so each test builds its own with empty services, and no scene or store is
 * needed.
 */
#include "core/GameBalance.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "host/AppContext.h"

namespace dulcora {

namespace {

TEST(GameBalance, ADoubledSellerMultiplierLastsOnlyUntilTheNextRun) {
  AppContext first(Services{});
  GameBalance::Of(first).SellerMultiplier = 2;
  EXPECT_EQ(GameBalance::Of(first).SellerMultiplier, 2);
  // The first context is still alive here, so reading 1 shows that the multiplier belongs to one
  // context and is not shared by the process.
  AppContext next(Services{});
  EXPECT_EQ(GameBalance::Of(next).SellerMultiplier, 1);
}

TEST(GameBalance, OnlyTheFirstFactoryLineGrowsBy1Point2) {
  AppContext app(Services{});
  const GameBalance& b = GameBalance::Of(app);
  EXPECT_EQ(b.FactoryLine[0].BaseUpgradeCoefficient, 1.2);
  for (std::size_t i = 1; i < b.FactoryLine.size(); ++i)
    EXPECT_EQ(b.FactoryLine[i].BaseUpgradeCoefficient, 1.17) << i;
  for (const CarStorageBalance& row : b.CarStorage) EXPECT_EQ(row.BaseUpgradeCoefficient, 1.17);
  // The capacities of trucks with nothing saved.
  std::vector<int> capacities;
  for (const CarStorageBalance& row : b.CarStorage) capacities.push_back(row.BaseCarStorage);
  EXPECT_EQ(capacities, (std::vector<int>{5, 30, 50, 90, 130}));
  EXPECT_EQ(b.ShopLines[0].BaseCoefficientProduct, 1.05f);
}

TEST(GameBalance, TruncationTowardZeroSaturatesAtTheIntRange) {
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  struct Case {
    double value;
    std::int32_t expected;
  };
  // Converting a double outside the int range is undefined in C++, so these cases pin the clamped
  // results. 10 * 1.17^500 is about 1.2e35 and must give the maximum, not a negative price; NaN
  // has no nearest end and gives 0.
  const std::vector<Case> cases = {
      {2.9, 2},
      {-2.9, -2},
      {2147483646.9, 2147483646},
      {2147483647.5, kMax},
      {3e9, kMax},
      {10 * std::pow(1.17, 500.0), kMax},  // a price far past any level played
      {INFINITY, kMax},
      {-3e9, kMin},
      {-INFINITY, kMin},
      {NAN, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(GameBalance::Truncate(c.value), c.expected) << c.value;
}

}  // namespace
}  // namespace dulcora
