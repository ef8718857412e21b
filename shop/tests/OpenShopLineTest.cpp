// Opening shop lines: the first is open in every game, the others are bought
// once and stay open across restarts with their controls.
#include <gtest/gtest.h>

#include "shop/ExpandShop.h"
#include "shop/OpenShopLine.h"
#include "shop/ShopLine.h"
#include "shop/tests/ShopScene.h"

namespace dulcora {
namespace {

// Drives purchases in the shop scene and checks that scene, money, store, log and events agree on
// which lines are open. LineShown ties a line's controls to the line itself, so a half-opened line
// fails wherever it is used. Log and Events return what has gathered since their last call, so a
// test drops the old entries before the step it measures. Restart reads the store again, so values
// put there beforehand act as a save.
class OpenShopLineTest : public ShopScene {
 protected:
  OpenShopLine& Purchase() { return Get<OpenShopLine>("/Purchase"); }
  // Whether line i and its sell control, manager control and manager display show.
  bool LineShown(int i) {
    const std::string n = std::to_string(i);
    const bool line = Shown("/Shop/Line" + n);
    EXPECT_EQ(Shown("/Ui/Sell" + n), line) << i;
    EXPECT_EQ(Shown("/Ui/Manager" + n), line) << i;
    EXPECT_EQ(Shown("/Ui/ManagerUi" + n), line) << i;
    return line;
  }
  std::vector<bool> Open() {
    std::vector<bool> out;
    for (int i = 0; i < 4; ++i) out.push_back(LineShown(i));
    return out;
  }
};

TEST_F(OpenShopLineTest, ANewGameOpensOnlyTheFirstLine) {
  Run(ShopFixture("shop"));
  EXPECT_EQ(Open(), (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(Purchase().GetCountShopOpened, 1);
  EXPECT_EQ(Purchase().GetShopStatus(0), 1);
  EXPECT_EQ(Purchase().GetShopStatus(1), 0);
  // The lines run from 0 to 3; a number past the end reads as closed.
  EXPECT_EQ(Purchase().GetShopStatus(4), 0);
  EXPECT_FALSE(Shown("/Ui/Buy0"));
  EXPECT_EQ(store.GetInt("shopLinePreferens0"), 1);
  EXPECT_EQ(Log(), std::vector<std::string>{"SHOP LINES1"});
  EXPECT_EQ(TextOf("/Ui/Buy1/Price"), "1K");
  EXPECT_EQ(TextOf("/Ui/Buy2/Price"), "20K");
  EXPECT_EQ(TextOf("/Ui/Buy3/Price"), "300K");
}

TEST_F(OpenShopLineTest, ALineIsBoughtWithItsPriceOrNotAtAll) {
  struct Case {
    int line;
    double money;
    bool bought;
  };
  const Case cases[] = {{2, 20000, true}, {2, 19999, false}, {1, 1000, true}, {3, 0, false}};
  for (const Case c : cases) {
    store = MemoryStore();
    Run(ShopFixture("shop"));
    Earn(c.money);
    Log();
    Events();
    // Called directly, since at expansion level 0 no buy control shows.
    Purchase().BuyShopLine(c.line);
    const std::string what = std::to_string(c.line) + " with " + std::to_string(c.money);
    EXPECT_EQ(LineShown(c.line), c.bought) << what;
    EXPECT_EQ(Purchase().GetShopStatus(c.line), c.bought ? 1 : 0) << what;
    EXPECT_EQ(store.GetInt("shopLinePreferens" + std::to_string(c.line)), c.bought ? 1 : 0);
    EXPECT_EQ(Money(), c.bought ? 0.0 : c.money) << what;
    if (!c.bought) {
      EXPECT_TRUE(Events().empty()) << what;
      EXPECT_TRUE(Log().empty()) << what;
      continue;
    }
    EXPECT_FALSE(Shown("/Ui/Buy" + std::to_string(c.line)));
    EXPECT_EQ(Purchase().GetCountShopOpened, 2);
    EXPECT_EQ(Log(), std::vector<std::string>{"SHOP LINES2"});
    const std::vector<nlohmann::json> expected = {nlohmann::json{
        {"service", "design"},
        {"name", "NewDesignEvent"},
        {"values", {{"name", "Unlocked_shop_seller_" + std::to_string(c.line)}, {"value", 1.0}}}}};
    // The purchase's own event; the wallet's money change adds none.
    std::vector<nlohmann::json> design;
    for (const auto& e : Events())
      if (e["service"] == "design") design.push_back(e);
    EXPECT_EQ(design, expected) << what;
  }
}

TEST_F(OpenShopLineTest, NumbersThatAreNoLineBuyNothing) {
  Run(ShopFixture("shop"));
  // Enough for any line, so the refusal comes from the number: -1 and 4 lie just outside 0 to 3.
  Earn(1e9);
  for (const int id : {-1, 4, 100}) Purchase().BuyShopLine(id);
  EXPECT_EQ(Money(), 1e9);
  EXPECT_EQ(Purchase().GetCountShopOpened, 1);
}

TEST_F(OpenShopLineTest, BoughtLinesOpenAgainAfterARestartWithTheirManagers) {
  Run(ShopFixture("shop"));
  Earn(1000);
  Purchase().BuyShopLine(1);
  Get<ShopLine>("/Shop/Line1").HireSellerManager();
  // A hired manager comes back at a start only once the tutorial is done, so the key is set before
  // the restart.
  store.SetInt("TutorialDone", 1);
  // Drops the purchase's own "SHOP LINES2", so the one expected below can only come from the
  // restart.
  Log();
  Restart();
  EXPECT_EQ(Open(), (std::vector<bool>{true, true, false, false}));
  EXPECT_EQ(Purchase().GetCountShopOpened, 2);
  EXPECT_EQ(Log(), std::vector<std::string>{"SHOP LINES2"});
  EXPECT_TRUE(Shown("/Shop/Line1/ManagerFigure"));
  EXPECT_FALSE(Shown("/Shop/Line1/HireManager"));
  EXPECT_FALSE(Shown("/Shop/Line0/ManagerFigure"));
  // A save that holds line 0 as closed opens it all the same.
  store = MemoryStore();
  store.SetInt("shopLinePreferens0", 0);
  Restart();
  EXPECT_EQ(Open(), (std::vector<bool>{true, false, false, false}));
}

TEST_F(OpenShopLineTest, TheBuyControlBuysItsLine) {
  Run(ShopFixture("shop"));
  Earn(5000);
  Get<ExpandShop>("/Expansion").AdsOpen();
  Press("/Ui/Buy1");
  EXPECT_TRUE(LineShown(1));
  EXPECT_EQ(Money(), 4000.0);
  // Once bought its control is gone and cannot be pressed again.
  EXPECT_NE(Refused("/Ui/Buy1"), "");
  EXPECT_EQ(Money(), 4000.0);
}

}  // namespace
}  // namespace dulcora
