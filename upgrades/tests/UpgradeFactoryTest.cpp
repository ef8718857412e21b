/*
 * Checks the window that upgrades the machine of a factory line. The window acts on the line in
 * its _id, which a Factory button sets when it opens the window and which can also be set with the
 * window hidden. Purchases go through to that line's ItemsCreator, and the labels are then filled
 * from it. The machine counts levels from 0, while the window shows and returns one more.
 */
#include "upgrades/UpgradeFactory.h"

#include <string>

#include <gtest/gtest.h>

#include "core/SaveKeys.h"
#include "production/ItemsCreator.h"
#include "upgrades/tests/UpgradesScene.h"

namespace dulcora {
namespace {

class UpgradeFactoryTest : public UpgradesScene {
 protected:
  UpgradeFactory& Window() { return Get<UpgradeFactory>("/FactoryWindow"); }
  ItemsCreator& Machine(int line) {
    return Get<ItemsCreator>("/Factory/Line" + std::to_string(line) + "/Machine");
  }
  // Labels can be read while the window is hidden, which the ad test relies on.
  std::string Label(const std::string& name) { return TextOf("/FactoryWindow/Window/" + name); }
};

TEST_F(UpgradeFactoryTest, ShowsTheMachineOfTheLineOpened) {
  RunFixture("windows");
  Press("/Ui/Factory1");
  EXPECT_TRUE(Shown("/FactoryWindow/Window"));
  EXPECT_EQ(Label("Speed"), "4.00");
  EXPECT_EQ(Label("Qty"), "3");
  EXPECT_EQ(Label("Price"), "10K");
  EXPECT_EQ(Label("Next"), "lvl 10   +3");
  EXPECT_EQ(Label("Level"), "Level 1");
  EXPECT_EQ(Window()._id, 1);
}

TEST_F(UpgradeFactoryTest, LevelAndNextStepFollowTheMachine) {
  RunFixture("windows");
  SetMoney(1e9);
  Press("/Ui/Factory0");
  Press("/FactoryWindow/Window/Buy");
  EXPECT_EQ(Label("Speed"), "2.98");
  // 10 × 1.2
  EXPECT_EQ(Label("Price"), "12");
  // Starts at 1 because one purchase is already made. Eight more bring the machine to level 9,
  // shown as 10.
  for (int i = 1; i < 9; ++i) Press("/FactoryWindow/Window/Buy");
  // Level 10 of the player's count: the quantity has not stepped up yet.
  EXPECT_EQ(Label("Level"), "Level 10");
  EXPECT_EQ(Window().GetLevel(), 10);
  EXPECT_EQ(Label("Qty"), "2");
  EXPECT_EQ(Label("Next"), "lvl 10   +2");
  // The tenth purchase brings the machine's own level to 10. The quantity rises there from 2 to 4,
  // and the next step moves on to 20.
  Press("/FactoryWindow/Window/Buy");
  EXPECT_EQ(Label("Level"), "Level 11");
  EXPECT_EQ(Window().GetLevel(), 11);
  EXPECT_EQ(Label("Qty"), "4");
  EXPECT_EQ(Label("Next"), "lvl 20   +2");
  // The window has no price of its own: what it returns must agree with the machine.
  EXPECT_DOUBLE_EQ(Window().GetPrice(), Machine(0).CostUpgrade());
}

TEST_F(UpgradeFactoryTest, NextStepOfAMachineWithoutQuantityStepReadsZero) {
  // With a quantity step of 0 the machine makes nothing, and the label falls back to level 0
  // instead of naming level 10.
  Run(WithReplaced(UpgradesFixture("windows"), R"("_id": 0, "factoryCoefQty": 2)",
                   R"("_id": 0, "factoryCoefQty": 0)"));
  Press("/Ui/Factory0");
  EXPECT_EQ(Label("Qty"), "0");
  EXPECT_EQ(Label("Next"), "lvl 0   +0");
}

TEST_F(UpgradeFactoryTest, BuyButtonPictureIsJudgedAfterTheUpgrade) {
  RunFixture("windows");
  // Enough for the first price of 10, but the remainder of 11 falls just short of the second.
  SetMoney(21);
  Press("/Ui/Factory0");
  EXPECT_EQ(Sprite("/FactoryWindow/Window/Buy"), Picture(true));
  // 11 left against the new price of 12.
  Press("/FactoryWindow/Window/Buy");
  EXPECT_EQ(Sprite("/FactoryWindow/Window/Buy"), Picture(false));
}

TEST_F(UpgradeFactoryTest, AdUpgradeActsOnTheLineSelectedWithTheWindowHidden) {
  RunFixture("windows");
  Press("/Ui/Factory1");
  Press("/FactoryWindow/Window/Close");
  // Selected the way the cheapest-upgrade button does, without opening.
  Window()._id = 0;
  Window().AdsUpgrade();
  EXPECT_EQ(Machine(0)._itemLevel, 1);
  EXPECT_EQ(Machine(1)._itemLevel, 0);
  // The ad upgrade takes no money, and it succeeds with an empty balance.
  EXPECT_DOUBLE_EQ(Money(), 0);
  EXPECT_EQ(Label("Level"), "Level 2");
  EXPECT_EQ(LastClip("/FactoryWindow"), "upgrade");
  EXPECT_EQ(SavedInt(SaveKeys::ProgressFactoryValue(0)), 1);
  // The key of the other line must not even exist, which shows that the progress was saved under
  // the selected line.
  EXPECT_FALSE(store.HasKey(SaveKeys::ProgressFactoryValue(1)));
}

}  // namespace
}  // namespace dulcora
