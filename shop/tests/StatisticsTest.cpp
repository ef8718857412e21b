// The statistics window: the four figures, their precision and separators,
// and that they are taken only when the window is toggled.
#include <gtest/gtest.h>

#include "shop/OpenShopLine.h"
#include "shop/ShopLine.h"
#include "shop/Statistics.h"
#include "shop/tests/ShopScene.h"

namespace dulcora {
namespace {

// Sale durations 4, 6 and 5 (and 3 for line 3, which no figure counts);
// machines make 1, 2 and 3 units every 3, 4 and 5 seconds.
class StatisticsTest : public ShopScene {
 protected:
  void Toggle() { Press("/Ui/OpenStats"); }
  std::vector<std::string> Figures() {
    std::vector<std::string> out;
    for (const char* label : {"Income", "Profit", "Production", "Checkout"})
      out.push_back(TextOf(std::string("/Ui/StatsWindow/") + label));
    return out;
  }
};

TEST_F(StatisticsTest, ANewGameCountsLineZeroAtTheAverageRateOfThreeLines) {
  Run(ShopFixture("shop"));
  EXPECT_FALSE(Shown("/Ui/StatsWindow"));
  Toggle();
  EXPECT_TRUE(Shown("/Ui/StatsWindow"));
  // 15 a sale, 60 / 5 sales a minute; 1 unit every (3 + 4 + 5) / 3 seconds.
  EXPECT_EQ(Figures(), (std::vector<std::string>{"180/min", "15", "15.0/min", "4.00 sec"}));
}

TEST_F(StatisticsTest, OpenLinesAndFactoryLinesAddTheirShare) {
  struct Case {
    const char* culture;
    bool line1, factory1, factory2;
    std::vector<std::string> figures;
  };
  const Case cases[] = {
      {"en-US", true, false, false, {"8.6K/min", "715", "15.0/min", "5.00 sec"}},
      {"de-DE", true, false, false, {"8,6K/min", "715", "15,0/min", "5,00 sec"}},
      {"en-US", false, true, false, {"180/min", "15", "45.0/min", "4.00 sec"}},
      {"ru-RU", true, true, true, {"8,6K/min", "715", "90,0/min", "5,00 sec"}},
  };
  for (const Case& c : cases) {
    store = MemoryStore();
    store.SetInt("_openedFactoryLineByIndex", 1);
    if (c.line1) store.SetInt("shopLinePreferens1", 1);
    if (c.factory1) store.SetInt("_openedFactoryLine1", 1);
    if (c.factory2) store.SetInt("_openedFactoryLine2", 1);
    Run(ShopFixture("shop"), c.culture);
    Toggle();
    EXPECT_EQ(Figures(), c.figures) << c.culture << c.line1 << c.factory1 << c.factory2;
  }
}

TEST_F(StatisticsTest, TheFiguresStayUntilTheWindowIsToggledAgain) {
  Run(ShopFixture("shop"));
  Toggle();
  const std::vector<std::string> before = Figures();
  Earn(1000);
  Get<OpenShopLine>("/Purchase").BuyShopLine(1);
  Get<ShopLine>("/Shop/Line0").UpgradeSeller();
  Seconds(1);
  EXPECT_EQ(Figures(), before);
  // Closing takes them afresh: line 0 now earns 15.75 in 3.98 seconds.
  Toggle();
  EXPECT_FALSE(Shown("/Ui/StatsWindow"));
  EXPECT_EQ(Figures(), (std::vector<std::string>{"8.6K/min", "715.7", "15.0/min", "4.99 sec"}));
}

}  // namespace
}  // namespace dulcora
