/*
 * Checks the truck upgrade window through its labels, button picture and saved progress, using the
 * "windows" scene fixture. The tests press scene buttons or call the window directly, then compare
 * what it shows with the state of the trucks and the wallet.
 */
#include "upgrades/CarStorageUpgrade.h"

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "logistics/CarStorage.h"
#include "upgrades/tests/UpgradesScene.h"

namespace dulcora {
namespace {

class CarStorageUpgradeTest : public UpgradesScene {
 protected:
  CarStorageUpgrade& Window() { return Get<CarStorageUpgrade>("/TruckWindow"); }
  CarStorage& Truck(int line) {
    return Get<CarStorage>("/Factory/Line" + std::to_string(line) + "/Truck");
  }
  std::string Label(const std::string& name) { return TextOf("/TruckWindow/Window/" + name); }
};

// The labels are read while the window is still hidden, so they must have been filled at scene
// start. Opening the second truck then has to replace the first one's values.
TEST_F(CarStorageUpgradeTest, ShowsTheFirstTruckBeforeItIsEverOpened) {
  RunFixture("windows");
  EXPECT_FALSE(Shown("/TruckWindow/Window"));
  EXPECT_EQ(Label("Level"), "Level 1");
  EXPECT_EQ(Label("Volume"), "5");
  EXPECT_EQ(Label("Timer"), "16.00sec");
  EXPECT_EQ(Label("Price"), "15");
  Press("/Ui/Truck1");
  EXPECT_EQ(Label("Volume"), "30");
  EXPECT_EQ(Label("Price"), "1K");
  EXPECT_EQ(Window().GetLevel(), 1);
}

TEST_F(CarStorageUpgradeTest, TheTripTimeIsWrittenInTheRunsLanguage) {
  locale = LocaleTable(std::map<std::string, std::string>{{"Level", "Уровень"}, {"sec", "сек"}});
  RunFixture("windows");
  EXPECT_EQ(Label("Level"), "Уровень 1");
  EXPECT_EQ(Label("Timer"), "16.00сек");
}

// No money is set, so the upgrade has to work with a balance of 0. The trip time falls from 16 to
// 15.68 seconds, which is 2 percent less.
TEST_F(CarStorageUpgradeTest, AdUpgradeRefreshesTheHiddenWindow) {
  RunFixture("windows");
  Window().UpgradeAds();
  EXPECT_EQ(Truck(0).GetCarLevel(), 1);
  EXPECT_EQ(Truck(0).GetGeneralStorage(), 6);
  EXPECT_DOUBLE_EQ(Money(), 0);
  EXPECT_EQ(Label("Level"), "Level 2");
  EXPECT_EQ(Label("Volume"), "6");
  EXPECT_EQ(Label("Timer"), "15.68sec");
  // 15 × 1.17 = 17.55, held as 17.
  EXPECT_EQ(Label("Price"), "17");
  EXPECT_EQ(SavedInt("progressCarValue0"), 1);
  EXPECT_EQ(LastClip("/TruckWindow"), "upgrade");
}

TEST_F(CarStorageUpgradeTest, BuyButtonPictureIsJudgedAgainstThePriceBeforeTheUpgrade) {
  RunFixture("windows");
  SetMoney(31);
  Press("/Ui/Truck0");
  Press("/TruckWindow/Window/Buy");
  // 16 left covers the old price of 15, not the new one of 17.
  EXPECT_DOUBLE_EQ(Money(), 16);
  EXPECT_EQ(Sprite("/TruckWindow/Window/Buy"), Picture(true));
  // Reopening judges the button afresh: the same balance of 16 is now compared with 17, so the
  // picture changes without any money being spent.
  Press("/TruckWindow/Window/Close");
  Press("/Ui/Truck0");
  EXPECT_EQ(Sprite("/TruckWindow/Window/Buy"), Picture(false));
}

// Two purchases for truck 1 bring the counter to 2. SetID selects truck 0 without reloading that
// counter, so one upgrade there saves 2 + 1 = 3 under truck 0's key, although its level is only 1.
TEST_F(CarStorageUpgradeTest, CounterInMemoryBelongsToTheTruckLastOpened) {
  RunFixture("windows");
  SetMoney(1e9);
  Press("/Ui/Truck1");
  Press("/TruckWindow/Window/Buy");
  Press("/TruckWindow/Window/Buy");
  Press("/TruckWindow/Window/Close");
  Window().SetID(0);
  Window().UpgradeStorage();
  EXPECT_EQ(Truck(0).GetCarLevel(), 1);
  EXPECT_EQ(Truck(1).GetCarLevel(), 2);
  EXPECT_EQ(SavedInt("progressCarValue1"), 2);
  EXPECT_EQ(SavedInt("progressCarValue0"), 3);
}

}  // namespace
}  // namespace dulcora
