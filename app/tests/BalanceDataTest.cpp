// The balance file against the scene and the game's own tables, and the
// overrides a simulation takes.
#include "app/BalanceData.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/GameBalance.h"
#include "host/AppContext.h"

namespace dulcora {
namespace {

const std::string kBalance = DULCORA_SOURCE_DIR "/scene/balance.json";

// Reads the file anew at each call, so a test can apply overrides to its own copy.
Json GameScene() {
  std::ifstream in(DULCORA_SOURCE_DIR "/scene/dulcora.json");
  return Json::parse(in);
}

// Uses EXPECT because ASSERT returns without a value and cannot stand in a function that returns
// one. After a failed load the test goes on, with the failure recorded.
BalanceData Loaded() {
  BalanceData b;
  std::string error;
  EXPECT_TRUE(b.Load(kBalance, error)) << error;
  return b;
}

TEST(BalanceData, TheCommittedSceneAndTheGameTablesAreWhatTheBalanceSays) {
  BalanceData b = Loaded();
  const auto differences = b.CompareScene(GameScene());
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(differences.empty()) << differences.front();

  // The game block restates the game's tables: applying it changes nothing.
  AppContext code(Services{}), data(Services{});
  // Two contexts, each with its own tables: one keeps the values the code gives, the other takes
  // the balance file's on top.
  const GameBalance& want = GameBalance::Of(code);
  GameBalance& got = GameBalance::Of(data);
  b.ApplyToGame(got);
  EXPECT_EQ(got.PlayerLevelBalance.BaseExp, want.PlayerLevelBalance.BaseExp);
  EXPECT_EQ(got.PlayerLevelBalance.BaseLevelCoefficient, want.PlayerLevelBalance.BaseLevelCoefficient);
  for (std::size_t j = 0; j < want.ShopLines.size(); ++j) {
    EXPECT_EQ(got.ShopLines[j].BaseIncome, want.ShopLines[j].BaseIncome) << j;
    EXPECT_EQ(got.ShopLines[j].BaseUpgradeCost, want.ShopLines[j].BaseUpgradeCost) << j;
    EXPECT_EQ(got.ShopLines[j].UseProduct, want.ShopLines[j].UseProduct) << j;
    EXPECT_EQ(got.ShopLines[j].BaseCoefficientProduct, want.ShopLines[j].BaseCoefficientProduct) << j;
  }
  // One index walks both tables, so FactoryLine needs at least as many entries as CarStorage.
  for (std::size_t i = 0; i < want.CarStorage.size(); ++i) {
    EXPECT_EQ(got.CarStorage[i].BaseUpgradeCost, want.CarStorage[i].BaseUpgradeCost) << i;
    EXPECT_EQ(got.CarStorage[i].BaseUpgradeCoefficient, want.CarStorage[i].BaseUpgradeCoefficient) << i;
    EXPECT_EQ(got.CarStorage[i].BaseCarStorage, want.CarStorage[i].BaseCarStorage) << i;
    EXPECT_EQ(got.FactoryLine[i].BaseUpgradeCost, want.FactoryLine[i].BaseUpgradeCost) << i;
    EXPECT_EQ(got.FactoryLine[i].BaseUpgradeCoefficient, want.FactoryLine[i].BaseUpgradeCoefficient) << i;
  }
  EXPECT_EQ(got.ShopUpgradeCostGrowth, want.ShopUpgradeCostGrowth);
  EXPECT_EQ(got.ShopEarningGrowth, want.ShopEarningGrowth);
  EXPECT_EQ(got.BigReward, want.BigReward);
}

TEST(BalanceData, AnOverrideReachesTheObjectItNames) {
  BalanceData b = Loaded();
  std::string error;
  // Covers an entry of a list, an entry of a list within a list, and a whole list replaced at
  // once. Indexes count from 0.
  for (const char* set : {"factoryPrice.1=40000", "expandPrice.2=65000", "createTimer.3=2.5",
                          "milestoneCosts.4.2=7", "dailyRewards=[1,2,3,4,5,6,7,8]"})
    ASSERT_TRUE(b.Set(set, error)) << set << ": " << error;
  Json scene = GameScene();
  ASSERT_TRUE(b.ApplyToScene(scene, error)) << error;
  // The overrides now belong to b, so the scene it changed has to agree with it.
  EXPECT_TRUE(b.CompareScene(scene).empty());
  // The scene as the file made it differs in exactly the overridden values.
  const auto differences = Loaded().CompareScene(scene);
  // Four single values and one list make five: the replaced dailyRewards counts as one difference,
  // not eight. Each override must also differ from the balance file's own value, or the count
  // falls short; keep that in mind when editing either.
  EXPECT_EQ(differences.size(), 5u) << differences.front();
}

TEST(BalanceData, ABadOverrideIsRefusedAndChangesNothing) {
  // Besides the cases noted below, these cover text for a number, an unknown name inside the game
  // block, a missing name and a missing '='.
  const char* refused[] = {
      "nothing=1",               // no such value
      "factoryPrice.9=1",        // past the list
      "factoryPrice=1",          // a number for a list
      "factoryPrice.1=[1,2]",    // a list for a number
      "mainStorageFirstPrice=abc",
      "comment=1",
      "game.noSuchTable=1",
      "=5",
      "createTimer.0",
  };
  // Each case starts from a fresh load, so an earlier one cannot affect the next.
  for (const char* set : refused) {
    BalanceData b = Loaded();
    // A full copy taken before the call shows that a refused override leaves no partial change
    // behind.
    const Json before = b.values();
    std::string error;
    EXPECT_FALSE(b.Set(set, error)) << set;
    EXPECT_FALSE(error.empty()) << set;
    EXPECT_EQ(b.values(), before) << set;
  }
}

TEST(BalanceData, TheGameBlockOverridesTheGameTablesForOneRun) {
  BalanceData b = Loaded();
  std::string error;
  ASSERT_TRUE(b.Set("game.shopEarningGrowth=1.1", error)) << error;
  ASSERT_TRUE(b.Set("game.truckBaseCapacity.2=75", error)) << error;
  AppContext app(Services{});
  b.ApplyToGame(GameBalance::Of(app));
  // The comparison is exact, and 1.1f widened to double is about 1.10000002, not 1.1. The expected
  // value is therefore widened from float as well.
  EXPECT_EQ(GameBalance::Of(app).ShopEarningGrowth, static_cast<double>(1.1f));
  EXPECT_EQ(GameBalance::Of(app).CarStorage[2].BaseCarStorage, 75);
  // A new context must start from the game's own growth of 1.05 again, which shows that the
  // override stayed in the first one.
  AppContext next(Services{});
  EXPECT_EQ(GameBalance::Of(next).ShopEarningGrowth, static_cast<double>(1.05f));
}

}  // namespace
}  // namespace dulcora
