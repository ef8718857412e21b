// ×10 and Max: the window's own buy button pressed many times in one go, at
// exactly the total the button shows, stopping when the money runs short.
#include "upgrades/BulkUpgrade.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/Button.h"
#include "logistics/CarStorage.h"
#include "logistics/MainStorage.h"
#include "production/ItemsCreator.h"
#include "shop/ShopLine.h"
#include "upgrades/tests/UpgradesScene.h"

namespace dulcora {
namespace {

class BulkUpgradeTest : public UpgradesScene {
 protected:
  struct Member {
    const char* name;
    const char* fixture;
    const char* open;
    const char* window;  // the object with the window component
    const char* buy;     // the window's own buy button
    std::function<int(BulkUpgradeTest&)> level;
  };

  static std::string Bulk(const char* window, int count) {
    return R"({"name": "Bulk", "components": [{"type": "Text"}, {"type": "Button"}, {"type": "BulkUpgrade", "fields": {"window": ")" +
           std::string(window) + R"(", "count": )" + std::to_string(count) +
           R"(, "priceDisplayText": "/Bulk"}}]})";
  }

  void RunWith(const Member& m, int count) {
    store = MemoryStore();
    Run(WithRootObject(UpgradesFixture(m.fixture), Bulk(m.window, count)));
  }

  BulkUpgrade& bulk() { return Get<BulkUpgrade>("/Bulk"); }

  static const std::vector<Member>& Members() {
    static const std::vector<Member> members = {
    {"seller", "seller", "/Ui/Seller0", "/Upgrades", "/Upgrades/SellerWindow/Buy",
     [](BulkUpgradeTest& t) { return t.Get<ShopLine>("/Shop/Line0").LevelSeller(); }},
    {"factory machine", "windows", "/Ui/Factory0", "/FactoryWindow", "/FactoryWindow/Window/Buy",
     [](BulkUpgradeTest& t) { return t.Get<ItemsCreator>("/Factory/Line0/Machine")._itemLevel; }},
    {"truck", "windows", "/Ui/Truck0", "/TruckWindow", "/TruckWindow/Window/Buy",
     [](BulkUpgradeTest& t) { return t.Get<CarStorage>("/Factory/Line0/Truck").GetCarLevel(); }},
    {"main storage", "windows", "/Ui/MainStorage", "/StorageWindow", "/StorageWindow/Window/Buy",
     [](BulkUpgradeTest& t) { return t.Get<MainStorage>("/Storage").LevelMainStorage(); }},
    };
    return members;
  }
};


TEST_F(BulkUpgradeTest, TenPressesCostWhatTheButtonShowsAndWhatTenSinglePressesCost) {
  for (const Member& m : Members()) {
    SCOPED_TRACE(m.name);
    // Ten presses of the window's own button, one by one.
    RunWith(m, 10);
    SetMoney(1e6);
    Press(m.open);
    const BulkUpgrade::Plan plan = bulk().Planned();
    EXPECT_EQ(plan.presses, 10);
    const int before = m.level(*this);
    for (int i = 0; i < 10; ++i) Press(m.buy);
    const double single = Money();
    const std::string saved = store.GetString("_money");

    // The same in one go.
    RunWith(m, 10);
    SetMoney(1e6);
    Press(m.open);
    bulk().OnFrame(0);
    EXPECT_NE(TextOf("/Bulk").find("\u00d710<br>"), std::string::npos) << TextOf("/Bulk");
    bulk().Buy();
    // The same prices taken in the same order: the very same balance.
    EXPECT_EQ(Money(), single);
    EXPECT_NEAR(plan.total, 1e6 - single, 1e-6);
    EXPECT_EQ(m.level(*this), before + 10);
    EXPECT_EQ(store.GetString("_money"), saved);
  }
}

TEST_F(BulkUpgradeTest, MaxBuysWhatTheMoneyCoversAndStopsWhenItRunsShort) {
  for (const Member& m : Members()) {
    SCOPED_TRACE(m.name);
    // Money for exactly three presses and a little more.
    double three = 0;
    {
      RunWith(m, 3);
      SetMoney(1e12);
      Press(m.open);
      three = bulk().Planned().total;
      // The money gone: the price shown stays, the button greys, and the
      // page hears of it.
      bulk().OnFrame(0);
      EXPECT_TRUE(Get<Button>("/Bulk").interactable);
      const std::uint64_t seen = bulk().gameObject().stateVersion();
      SetMoney(0);
      bulk().OnFrame(0);
      EXPECT_FALSE(Get<Button>("/Bulk").interactable);
      EXPECT_NE(bulk().gameObject().stateVersion(), seen);
    }
    RunWith(m, 0);
    Press(m.open);
    SetMoney(three + 0.5);
    const int before = m.level(*this);
    const BulkUpgrade::Plan plan = bulk().Planned();
    EXPECT_EQ(plan.presses, 3);
    EXPECT_DOUBLE_EQ(plan.total, three);
    bulk().Buy();
    EXPECT_EQ(m.level(*this), before + 3);
    EXPECT_DOUBLE_EQ(Money(), 0.5);
    // Nothing affordable: nothing happens.
    EXPECT_FALSE(bulk().Planned().affordable);
    bulk().Buy();
    EXPECT_EQ(m.level(*this), before + 3);
  }
}

}  // namespace
}  // namespace dulcora
