/*
 * Checks the product panel with its three purchase slots, and compares its price growth with that
 * of the shop panel. A purchase takes the slot's price, raises the slot's count and price, and
 * saves both. Slot 0 levels up the machine directly, while three purchases in slot 1 fill the icon
 * and raise the machine by one level. The product panel's keys start with the product index, as in
 * 0_levels1, so they stay apart from the shop panel's unprefixed ones.
 */
#include "upgrades/UpgradeItems.h"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/Animator.h"
#include "production/ItemsCreator.h"
#include "upgrades/UpgradeShopLine.h"
#include "upgrades/tests/UpgradesScene.h"

namespace dulcora {
namespace {

class UpgradeItemsTest : public UpgradesScene {
 protected:
  UpgradeItems& Panel() { return Get<UpgradeItems>("/ItemsPanel"); }
  ItemsCreator& Machine() { return Get<ItemsCreator>("/Factory/Line0/Machine"); }
  // Taking the triggers also clears them, so a later call reports just what fired in between.
  std::vector<std::string> Fired() {
    return Get<Animator>("/ItemsPanel/Achievement").TakeFiredTriggers();
  }
};

// Both panels grow a slot's price in single precision and truncate it; the
// product panel by 2.8, the shop panel by 2.7.
TEST_F(UpgradeItemsTest, SlotPricesGrowOnBothPanels) {
  constexpr int kMax = std::numeric_limits<std::int32_t>::max();
  struct Case {
    int price;
    int product;
    int shop;
  };
  // 7 × 2.8 = 19.6 becomes 19 and 7 × 2.7 = 18.9 becomes 18. The last price would grow past the
  // 32-bit range on both panels and is held at the largest value instead of wrapping round.
  const Case cases[] = {{7, 19, 18}, {15, 42, 40}, {1000, 2800, 2700}, {2000000000, kMax, kMax}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.price);
    store = MemoryStore();
    // The prices are placed in the save before the start, so slot 2 of both panels begins at the
    // price under test.
    store.SetInt("0_costUpgrade2", c.price);
    store.SetInt("_costUpgrade2", c.price);
    RunFixture("milestones");
    SetMoney(5e9);
    Press("/ItemsPanel/Buy2");
    Press("/ShopPanel/Buy2");
    EXPECT_EQ(Panel()._costUpgrade[2], c.product);
    EXPECT_EQ(SavedInt("0_costUpgrade2"), c.product);
    EXPECT_EQ(Get<UpgradeShopLine>("/ShopPanel")._costUpgrade[2], c.shop);
    EXPECT_EQ(SavedInt("_costUpgrade2"), c.shop);
    // Both panels charge the price before its growth, so the balance falls by twice the starting
    // price.
    EXPECT_DOUBLE_EQ(Money(), 5e9 - 2.0 * c.price);
  }
}

TEST_F(UpgradeItemsTest, ThirdSlotOnePurchaseRaisesTheMachineLevelOnce) {
  RunFixture("milestones");
  SetMoney(1e6);
  EXPECT_EQ(TextOf("/ItemsPanel/Price1"), "15");
  Press("/ItemsPanel/Buy1");
  EXPECT_FLOAT_EQ(Fill("/ItemsPanel/Icon"), 1.0f / 3.0f);
  EXPECT_EQ(SavedInt("0_itemLevelTemp"), 1);
  // The second of three purchases: no achievement and no machine level yet.
  Press("/ItemsPanel/Buy1");
  EXPECT_TRUE(Fired().empty());
  EXPECT_EQ(Machine()._itemLevel, 0);
  Press("/ItemsPanel/Buy1");
  EXPECT_EQ(Fired(), std::vector<std::string>{"in"});
  EXPECT_EQ(Machine()._itemLevel, 1);
  // The third purchase empties the icon and resets the saved counter along with it.
  EXPECT_FLOAT_EQ(Fill("/ItemsPanel/Icon"), 0.0f);
  EXPECT_EQ(SavedInt("0_itemLevelTemp"), 0);
  EXPECT_FLOAT_EQ(Panel()._earnMoneyCoefficient, 1.5f);
  EXPECT_EQ(TextOf("/ItemsPanel/Count1"), "3");
  // 15, 42, 117, 327
  EXPECT_EQ(TextOf("/ItemsPanel/Price1"), "327");
}

TEST_F(UpgradeItemsTest, SlotZeroLevelsUpTheMachineLikeItsWindowWithoutItsProgress) {
  RunFixture("milestones");
  // Exactly the price of slot 0. The machine's own price of 10 is not charged, although it grows
  // to 12 as if bought in its window.
  SetMoney(7);
  Press("/ItemsPanel/Buy0");
  EXPECT_DOUBLE_EQ(Money(), 0);
  EXPECT_EQ(Machine()._itemLevel, 1);
  EXPECT_FLOAT_EQ(Machine().CreateTimer(), 2.98f);
  EXPECT_DOUBLE_EQ(Machine().CostUpgrade(), 12);
  // The window's progress bar counts purchases made in the window, so this key must stay
  // unwritten.
  EXPECT_FALSE(store.HasKey("progressFactoryValue0"));
  EXPECT_EQ(TextOf("/ItemsPanel/Count0"), "1");
  EXPECT_EQ(TextOf("/ItemsPanel/Price0"), "19");
}

TEST_F(UpgradeItemsTest, UnaffordablePurchaseChangesNothing) {
  RunFixture("milestones");
  // One short of the price of 15 in slot 1.
  SetMoney(14);
  Press("/ItemsPanel/Buy1");
  EXPECT_DOUBLE_EQ(Money(), 14);
  EXPECT_EQ(Panel()._levels[1], 0);
  EXPECT_EQ(Panel()._costUpgrade[1], 15);
  // The keys must be missing, not merely unchanged: a refused purchase saves nothing.
  EXPECT_FALSE(store.HasKey("0_levels1"));
  EXPECT_FALSE(store.HasKey("0_earnMoneyCoefficient"));
}

TEST_F(UpgradeItemsTest, EverythingComesBackAfterARestart) {
  RunFixture("milestones");
  SetMoney(1e6);
  Press("/ItemsPanel/Buy1");
  Press("/ItemsPanel/Buy2");
  Press("/ItemsPanel/Buy2");
  Restart();
  EXPECT_EQ(Panel()._levels, (std::array<std::int32_t, 3>{0, 1, 2}));
  // Slot 2 went 1000, 2800, 7840 in two purchases, and slot 1 went from 15 to 42.
  EXPECT_EQ(Panel()._costUpgrade, (std::vector<std::int32_t>{7, 42, 7840}));
  // One, not three: the purchases in slot 2 do not count toward the machine level.
  EXPECT_EQ(Panel()._itemLevelTemp, 1);
  EXPECT_FLOAT_EQ(Panel()._earnMoneyCoefficient, 1.1f);
  EXPECT_EQ(TextOf("/ItemsPanel/Count2"), "2");
  EXPECT_EQ(TextOf("/ItemsPanel/Price2"), "7.8K");
  EXPECT_FLOAT_EQ(Fill("/ItemsPanel/Icon"), 1.0f / 3.0f);
}

TEST_F(UpgradeItemsTest, WithoutItsSavedPriceASlotGoesBackToTheScenePrice) {
  RunFixture("milestones");
  SetMoney(1e6);
  Press("/ItemsPanel/Buy1");
  Press("/ItemsPanel/Buy1");
  // The same saved state without the slot's price key.
  MemoryStore kept;
  // Copies key by key with the getter that matches the stored kind, leaving out the single price
  // key.
  for (const std::string& key : store.Keys()) {
    if (key == "0_costUpgrade1") continue;
    StoreKind kind;
    store.KindOf(key, kind);
    if (kind == StoreKind::Int) kept.SetInt(key, store.GetInt(key));
    if (kind == StoreKind::Float) kept.SetFloat(key, store.GetFloat(key));
    if (kind == StoreKind::String) kept.SetString(key, store.GetString(key));
  }
  store = kept;
  Restart();
  // Price and count are restored separately: the price returns to 15 while the two purchases are
  // still counted.
  EXPECT_EQ(Panel()._costUpgrade[1], 15);
  EXPECT_EQ(Panel()._levels[1], 2);
}

}  // namespace
}  // namespace dulcora
