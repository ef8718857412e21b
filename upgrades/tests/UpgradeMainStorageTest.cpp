/*
 * Checks the window that upgrades the main storage. The values shown come from the MainStorage
 * object, and they are written to the labels when the window opens, after an upgrade and when
 * GetPrice is called. The progress counter is loaded when the window opens, so buying without
 * opening it counts from zero.
 */
#include "upgrades/UpgradeMainStorage.h"

#include <string>

#include <gtest/gtest.h>

#include "logistics/MainStorage.h"
#include "upgrades/tests/UpgradesScene.h"

namespace dulcora {
namespace {

class UpgradeMainStorageTest : public UpgradesScene {
 protected:
  UpgradeMainStorage& Window() { return Get<UpgradeMainStorage>("/StorageWindow"); }
  std::string Label(const std::string& name) { return TextOf("/StorageWindow/Window/" + name); }
};

TEST_F(UpgradeMainStorageTest, ShowsLevelCapacityAndPrice) {
  RunFixture("windows");
  Press("/Ui/MainStorage");
  EXPECT_EQ(Label("Level"), "Level 1");
  EXPECT_EQ(Label("Capacity"), "20");
  EXPECT_EQ(Label("Price"), "100");
  // The ad upgrade refreshes the open window: capacity goes from 20 to 30 and the price from 100
  // to 130.
  Window().AdsUpgrade();
  EXPECT_EQ(Label("Level"), "Level 2");
  EXPECT_EQ(Label("Capacity"), "30");
  EXPECT_EQ(Label("Price"), "130");
  EXPECT_EQ(Window().GetLevel(), 2);
}

TEST_F(UpgradeMainStorageTest, ReadingThePriceRefreshesTheLabels) {
  RunFixture("windows");
  EXPECT_EQ(Label("Price"), "");
  // Upgrades the storage behind the window's back, so the labels can learn of it only through the
  // GetPrice call that follows.
  Get<MainStorage>("/Storage").UpgradeMainStorage();
  // Has to come before the label checks, since this call is what fills them. The window itself
  // stays hidden.
  EXPECT_DOUBLE_EQ(Window().GetPrice(), 130);
  EXPECT_EQ(Label("Price"), "130");
  EXPECT_EQ(Label("Capacity"), "30");
  EXPECT_FALSE(Shown("/StorageWindow/Window"));
}

TEST_F(UpgradeMainStorageTest, BuyButtonKeepsTheScenePicture) {
  // One balance cannot pay and the other can. The picture stays the same in both, whereas the
  // machine and seller windows swap theirs.
  for (const double balance : {0.0, 1000.0}) {
    SCOPED_TRACE(balance);
    store = MemoryStore();
    RunFixture("windows");
    SetMoney(balance);
    Press("/Ui/MainStorage");
    Press("/StorageWindow/Window/Buy");
    EXPECT_EQ(Sprite("/StorageWindow/Window/Buy"), "scene_buy");
  }
}

TEST_F(UpgradeMainStorageTest, UpgradeWithoutOpeningStartsTheSavedCounterOver) {
  // A counter left by an earlier game. It is not loaded here because the window is not opened.
  store.SetInt("progressMainStorageValue", 5);
  RunFixture("windows");
  SetMoney(100);
  // The cheapest-upgrade button buys without opening the window.
  Window().UpgradeButton();
  EXPECT_DOUBLE_EQ(Money(), 0);
  // The count went from 0 to 1 and replaced the saved 5, instead of reaching 6.
  EXPECT_EQ(SavedInt("progressMainStorageValue"), 1);
}

}  // namespace
}  // namespace dulcora
