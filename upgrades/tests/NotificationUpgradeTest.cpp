/*
 * Checks the marks that tell the player an upgrade is affordable. Each test sets a balance and
 * looks at whether the Mark object under a badge is shown. Badges are judged when the scene starts
 * and again when the balance changes, not when a price changes. Purchases made in other windows
 * therefore reach the badges through the money they take.
 */
#include "upgrades/NotificationUpgrade.h"

#include <string>

#include <gtest/gtest.h>

#include "progression/GameUI.h"
#include "upgrades/UpgradeFactory.h"
#include "upgrades/UpgradeMainStorage.h"
#include "upgrades/tests/UpgradesScene.h"

namespace dulcora {
namespace {

class NotificationUpgradeTest : public UpgradesScene {
 protected:
  // The badge sits beside the machine under its line, while the truck's badge is a child of the
  // truck itself.
  bool Machine(int line) {
    return Shown("/Factory/Line" + std::to_string(line) + "/MachineBadge/Mark");
  }
  bool Truck(int line) {
    return Shown("/Factory/Line" + std::to_string(line) + "/Truck/TruckBadge/Mark");
  }
  bool Storage() { return Shown("/StorageBadge/Mark"); }
};

TEST_F(NotificationUpgradeTest, EveryBadgeJudgesTheSavedBalanceAtSceneStart) {
  // Between the price of machine 0 at 10 and that of truck 0 at 15, so exactly one of the four
  // badges shows.
  store.SetString("_money", "12");
  RunFixture("windows");
  EXPECT_TRUE(Machine(0));
  EXPECT_FALSE(Machine(1));
  EXPECT_FALSE(Truck(0));
  EXPECT_FALSE(Storage());
  // The zero credit changes neither the balance nor the experience.
  EXPECT_DOUBLE_EQ(Money(), 12);
  EXPECT_DOUBLE_EQ(Get<GameUI>("/Hud")._currLevelExp, 0);
}

TEST_F(NotificationUpgradeTest, BadgesShowFromTheirPriceOn) {
  struct Case {
    double balance;
    bool machine0, truck0, truck1, storage;
  };
  // Machine 0 costs 10, truck 0 15, the main storage 100, truck 1 1000.
  const Case cases[] = {{9.99, false, false, false, false},
                        {10, true, false, false, false},
                        {15, true, true, false, false},
                        {100, true, true, false, true},
                        {1000, true, true, true, true}};
  RunFixture("windows");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.balance);
    SetMoney(c.balance);
    EXPECT_EQ(Machine(0), c.machine0);
    EXPECT_EQ(Truck(0), c.truck0);
    EXPECT_EQ(Truck(1), c.truck1);
    EXPECT_EQ(Storage(), c.storage);
    // Machine 1 costs 10000, above the highest balance in the table, so it stays unmarked
    // throughout.
    EXPECT_FALSE(Machine(1));
  }
}

TEST_F(NotificationUpgradeTest, NewPriceCountsFromTheNextBalanceChange) {
  RunFixture("windows");
  // Chosen so that the 11 left after paying 10 lies between the old price and the new one of 12.
  SetMoney(21);
  Get<UpgradeFactory>("/FactoryWindow").UpgradeFactoryButton();
  // Paid first: 11 left was judged against the old price of 10.
  EXPECT_DOUBLE_EQ(Money(), 11);
  EXPECT_TRUE(Machine(0));
  // The same amount once more, but judged against 12 this time, so the mark goes out.
  SetMoney(11);
  EXPECT_FALSE(Machine(0));
}

TEST_F(NotificationUpgradeTest, ShopLineBadgeFollowsPurchasesElsewhere) {
  store.SetInt("_openedFactoryLine1", 1);
  RunFixture("general");
  const std::string badge = "/Shop/Line0/Badge/Mark";
  SetMoney(14);
  EXPECT_FALSE(Shown(badge));
  SetMoney(115);
  EXPECT_TRUE(Shown(badge));
  // Costs 100 and leaves exactly 15, so the badge stays on.
  Get<UpgradeMainStorage>("/StorageWindow").UpgradeButton();
  EXPECT_DOUBLE_EQ(Money(), 15);
  EXPECT_TRUE(Shown(badge));
  // Costs 10 and leaves 5. The seller's own price did not change, only the money for it.
  Get<UpgradeFactory>("/FactoryWindow").UpgradeFactoryButton();
  EXPECT_DOUBLE_EQ(Money(), 5);
  EXPECT_FALSE(Shown(badge));
}

TEST_F(NotificationUpgradeTest, UnknownKindLeavesTheBadgeAsItIs) {
  Run(WithReplaced(
      UpgradesFixture("windows"),
      R"({"objectClass": "Storage", "notificationObject": "/StorageBadge/Mark"}}], "children": [
    {"name": "Mark", "active": false}]})",
      R"({"objectClass": 7, "notificationObject": "/StorageBadge/Mark"}}], "children": [
    {"name": "Mark", "active": true}]})"));
  // A badge of a known kind would be hidden at this balance. The mark starts active here, so
  // staying visible shows that no judgement was made.
  SetMoney(0);
  EXPECT_TRUE(Storage());
  SetMoney(1e9);
  EXPECT_TRUE(Storage());
  // Switching the mark directly still works, whatever the kind.
  Get<NotificationUpgrade>("/StorageBadge").NotificationToggle(false);
  EXPECT_FALSE(Storage());
}

}  // namespace
}  // namespace dulcora
