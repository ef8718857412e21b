#include "production/FactoryManager.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/PlayerData.h"
#include "core/Wallet.h"
#include "host/Text.h"
#include "production/tests/ProductionScene.h"

namespace dulcora {
namespace {

class FactoryManagerTest : public ProductionScene {
 protected:
  // Each entry's look: 'L' locked, 'A' available, 'B' bought.
  std::string Looks() {
    std::string out;
    for (int i = 0; i < 5; ++i) {
      const std::string entry = "/Factories/Entry" + std::to_string(i);
      const bool locked = At(entry + "/Locked").activeSelf();
      const bool buy = At(entry + "/Buy").activeSelf();
      const bool line = At(entry + "/Line").activeSelf();
      const bool dark = At(entry + "/Dark").activeSelf();
      if (line && !dark && !locked && !buy) {
        out += 'B';
      } else if (buy && !locked && !line && dark) {
        out += 'A';
      } else if (locked && !buy && !line && dark) {
        out += 'L';
      } else {
        out += '?';
      }
    }
    return out;
  }
  PlayerData& player() { return Get<PlayerData>("/Player"); }
  Wallet& wallet() { return Get<Wallet>("/Wallet"); }
};

TEST_F(FactoryManagerTest, LabelsShowThePriceAndTheUnlockLevel) {
  RunFixture("factory-purchase");
  const char* prices[] = {"100", "1K", "5K", "20K", "50K"};
  const char* levels[] = {"1", "5", "8", "12", "15"};
  for (int i = 0; i < 5; ++i) {
    const std::string entry = "/Factories/Entry" + std::to_string(i) + "/Locked/";
    EXPECT_EQ(Get<Text>(entry + "Price").text, prices[i]);
    EXPECT_EQ(Get<Text>(entry + "Unlock").text, std::string("Unlocks at <br> level ") + levels[i]);
  }
}

// Entry i is factory line i: line 0 is owned from the start and never
// offered, the lines 1 to 4 come with their levels.
TEST_F(FactoryManagerTest, LevelUpsMakeTheEntriesOfLinesOneToFourAvailableWithoutARestart) {
  RunFixture("factory-purchase");
  // Stored level -> looks; the unlock levels are 1, 5, 8, 12, 15 as the player sees them.
  const std::vector<std::pair<int, std::string>> expected = {
      {0, "LLLLL"},  {3, "LLLLL"},  {4, "LALLL"}, {7, "LAALL"},
      {11, "LAAAL"}, {14, "LAAAA"}, {30, "LAAAA"}};
  EXPECT_EQ(Looks(), "LLLLL");
  for (const auto& [level, looks] : expected) {
    while (player().GetLevel() < level) player().UpgradeLevel();
    EXPECT_EQ(Looks(), looks) << level;
  }
}

TEST_F(FactoryManagerTest, BuyingTakesThePriceRecordsTheLineAndReportsIt) {
  store.SetString("_money", "5999");
  store.SetInt("_level", 7);
  RunFixture("factory-purchase");
  ASSERT_EQ(Looks(), "LAALL");
  Events();
  ASSERT_EQ(host->Press(At("/Factories/Entry1/Buy")), "");
  EXPECT_EQ(wallet().GetMoney(), 4999);
  EXPECT_EQ(store.GetInt("_openedFactoryLine1"), 1);
  EXPECT_EQ(Looks(), "LBALL");
  // The event names the line as the player counts it ("Machine 2").
  const std::vector<nlohmann::json> events = {
      R"({"service":"design","name":"NewDesignEvent","values":{"name":"Unlocked_Machines_2","value":1.0}})"_json};
  EXPECT_EQ(Events(), events);

  // Too little money: nothing happens and the buy control stays.
  ASSERT_EQ(host->Press(At("/Factories/Entry2/Buy")), "");
  EXPECT_EQ(wallet().GetMoney(), 4999);
  EXPECT_EQ(store.GetInt("_openedFactoryLine2"), 0);
  EXPECT_EQ(Looks(), "LBALL");
  EXPECT_TRUE(Events().empty());

  // Exactly the price is enough.
  wallet().SetMoney(1);
  ASSERT_EQ(host->Press(At("/Factories/Entry2/Buy")), "");
  EXPECT_EQ(wallet().GetMoney(), 0);
  EXPECT_EQ(Looks(), "LBBLL");

  // A locked entry's control is hidden, so it cannot be pressed.
  EXPECT_NE(host->Press(At("/Factories/Entry3/Buy")), "");

  Restart();
  EXPECT_EQ(Looks(), "LBBLL");
}

// Saves written while entry i held line i + 1 keep the lines they bought.
TEST_F(FactoryManagerTest, ASaveOfTheOldNumberingStillOwnsItsLines) {
  struct Case {
    std::vector<int> oldEntries;
    const char* looks;
  };
  const Case cases[] = {
      {{0}, "LBAAA"},     // the second line, bought first
      {{0, 2}, "LBABA"},  // bought out of order
      {{1}, "LABAA"},     // an old save without entry 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.looks);
    if (host) host->Quit();
    store = MemoryStore();
    store.SetInt("_level", 50);
    for (const int e : c.oldEntries) store.SetInt("_openedFactoryLine" + std::to_string(e), 1);
    RunFixture("factory-purchase");
    EXPECT_EQ(Looks(), c.looks);
    EXPECT_EQ(store.GetInt("_openedFactoryLineByIndex"), 1);
    // Renumbered once: later starts read the save as it now is.
    Restart();
    EXPECT_EQ(Looks(), c.looks);
  }
}

TEST_F(FactoryManagerTest, EntriesThePlayerDataCannotRecordAreNotSold) {
  store.SetString("_money", "1000000");
  Run(Replaced(FixtureScene("factory-purchase"), "[100, 1000, 5000, 20000, 50000]",
               "[100, 1000, 5000, 20000, 50000, 10]"));
  FactoryManager& manager = Get<FactoryManager>("/Factories");
  manager.BuyFactory(0);  // line 0 is owned from the start
  manager.BuyFactory(5);
  manager.BuyFactory(-1);
  manager.BuyFactory(9);
  EXPECT_EQ(wallet().GetMoney(), 1000000);
  EXPECT_EQ(player().CountOpenedFactory(), 0);
}

}  // namespace
}  // namespace dulcora
