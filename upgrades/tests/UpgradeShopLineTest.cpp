/*
 * Checks the shop panel with its three purchase slots. Slot 0 shortens the panel's manager time,
 * and slots 1 and 2 together fill an icon that completes after seven purchases. The sets of the
 * shop are unlocked by the count of slot 2 alone. Since the panel, the shop lines and the main
 * storage save similar values, several tests restart the scene to see that each reads back its
 * own.
 */
#include "upgrades/UpgradeShopLine.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/Animator.h"
#include "host/ParticleSystem.h"
#include "logistics/MainStorage.h"
#include "shop/ShopLine.h"
#include "upgrades/tests/UpgradesScene.h"

namespace dulcora {
namespace {

class UpgradeShopLineTest : public UpgradesScene {
 protected:
  UpgradeShopLine& Panel() { return Get<UpgradeShopLine>("/ShopPanel"); }
  std::vector<std::string> Fired() {
    return Get<Animator>("/ShopPanel/Achievement").TakeFiredTriggers();
  }
  // A set consists of three objects that must switch together: the line and the show object are on
  // exactly when the hide object is off. A mismatch is reported with the set's number.
  bool SetUnlocked(int set) {
    const std::string k = std::to_string(set);
    const bool line = Shown("/Shop/SetLine" + k);
    EXPECT_EQ(line, Shown("/Shop/SetShow" + k)) << set;
    EXPECT_EQ(line, !Shown("/Shop/SetHide" + k)) << set;
    return line;
  }
  void Buy(int slot, int times) {
    for (int i = 0; i < times; ++i) Press("/ShopPanel/Buy" + std::to_string(slot));
  }
};

TEST_F(UpgradeShopLineTest, ManagerTimeIsThePanelsOwnAndGoesBelowZero) {
  RunFixture("milestones");
  // The shop line's own sale duration, saved under its index, is another value.
  EXPECT_FLOAT_EQ(store.GetFloat("_managerTimer0"), 4.0f);
  EXPECT_EQ(TextOf("/ShopPanel/ManagerTime"), "5.50");
  // The starting time comes from the scene, and nothing is saved under this key until a purchase
  // changes it.
  EXPECT_FALSE(store.HasKey("_managerTimer"));
  SetMoney(1e9);
  Buy(0, 3);
  EXPECT_EQ(TextOf("/ShopPanel/ManagerTime"), "5.20");
  // Subtracted step by step, as three purchases do it, rather than as 0.3 at once.
  EXPECT_FLOAT_EQ(store.GetFloat("_managerTimer"), 5.5f - 0.1f - 0.1f - 0.1f);
  EXPECT_FLOAT_EQ(Panel()._earnMoneyCoefficient, 1.5f);
  EXPECT_EQ(Get<ParticleSystem>("/ShopPanel/Effect").playCount(), 3);
  // The shop lines sell as before.
  EXPECT_FLOAT_EQ(Get<ShopLine>("/Shop/Line0").ManagerTimer(), 4.0f);
  Restart();
  EXPECT_EQ(TextOf("/ShopPanel/ManagerTime"), "5.20");

  // A saved time below one step of 0.1: the next purchase takes it to -0.05, since nothing stops
  // it at zero.
  store.SetFloat("_managerTimer", 0.05f);
  Restart();
  SetMoney(1e9);
  Buy(0, 1);
  EXPECT_EQ(TextOf("/ShopPanel/ManagerTime"), "-0.05");
}

TEST_F(UpgradeShopLineTest, SlotTwoUnlocksTheSetsAtSevenAndFourteen) {
  RunFixture("milestones");
  // Prices multiply by 2.7 with each purchase, so fourteen in a row need a very large balance.
  SetMoney(1e15);
  Buy(2, 6);
  EXPECT_FALSE(SetUnlocked(0));
  EXPECT_FLOAT_EQ(Fill("/ShopPanel/Icon"), 6.0f / 7.0f);
  EXPECT_TRUE(Fired().empty());
  // The seventh purchase unlocks the first set, fires the achievement and empties the icon in one
  // go.
  Buy(2, 1);
  EXPECT_TRUE(SetUnlocked(0));
  EXPECT_FALSE(SetUnlocked(1));
  EXPECT_EQ(Fired(), std::vector<std::string>{"in"});
  EXPECT_FLOAT_EQ(Fill("/ShopPanel/Icon"), 0.0f);
  EXPECT_EQ(SavedInt("_tempLevel"), 0);
  // Seven more bring slot 2 to fourteen. The earlier trigger was already taken, so the one found
  // below belongs to this round.
  Buy(2, 7);
  EXPECT_TRUE(SetUnlocked(1));
  EXPECT_EQ(Fired(), std::vector<std::string>{"in"});
  // Unlocked for good: the next game shows both sets at once.
  Restart();
  EXPECT_TRUE(SetUnlocked(0));
  EXPECT_TRUE(SetUnlocked(1));
}

TEST_F(UpgradeShopLineTest, SlotOnePurchasesCountTowardTheMilestoneButUnlockNothing) {
  RunFixture("milestones");
  SetMoney(1e15);
  Buy(1, 4);
  Buy(2, 2);
  EXPECT_EQ(SavedInt("_tempLevel"), 6);
  EXPECT_TRUE(Fired().empty());
  // The seventh purchase over both slots completes the milestone, but slot 2 itself stands at 3,
  // so the first set stays locked.
  Buy(2, 1);
  EXPECT_EQ(Fired(), std::vector<std::string>{"in"});
  EXPECT_EQ(SavedInt("_tempLevel"), 0);
  EXPECT_FALSE(SetUnlocked(0));
  // Purchases in slots 1 and 2 add the same 0.3, so the split of four and three does not matter.
  EXPECT_FLOAT_EQ(Panel()._earnMoneyCoefficient, 0.3f * 7);
  EXPECT_EQ(TextOf("/ShopPanel/Count1"), "4");
  EXPECT_EQ(TextOf("/ShopPanel/Count2"), "3");
}

TEST_F(UpgradeShopLineTest, SlotZeroPriceIsKeptApartFromTheMainStoragePrice) {
  RunFixture("milestones");
  SetMoney(1e6);
  Buy(0, 1);
  // Raises the storage's own price to 130. If both prices shared a key, the restart would load one
  // value into both.
  Get<MainStorage>("/Storage").UpgradeMainStorage();
  Restart();
  EXPECT_EQ(Panel()._costUpgrade[0], 18);
  EXPECT_EQ(TextOf("/ShopPanel/Price0"), "18");
  EXPECT_EQ(Get<MainStorage>("/Storage").CostUpgrade(), 130);
}

}  // namespace
}  // namespace dulcora
