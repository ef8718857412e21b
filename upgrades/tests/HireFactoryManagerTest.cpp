/*
 * Checks the window that sells a manager for a factory line, either for money or through an ad. A
 * test opens it for a line with that line's Hire button, then takes one of the two ways. The
 * result is read from the three components that the manager switches to automatic. Balance,
 * reported events, button picture and sound show whether a hire took place.
 */
#include "upgrades/HireFactoryManager.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "logistics/CarStorage.h"
#include "production/FactoryLineSeller.h"
#include "production/ItemsCreator.h"
#include "upgrades/tests/UpgradesScene.h"

namespace dulcora {
namespace {

class HireFactoryManagerTest : public UpgradesScene {
 protected:
  HireFactoryManager& Window() { return Get<HireFactoryManager>("/HireWindow"); }
  // The line storage, the machine and the truck all run by themselves.
  bool Automatic(int line) {
    const std::string p = "/Factory/Line" + std::to_string(line);
    return Get<FactoryLineSeller>(p).LineAutomatic() == 1 &&
           Get<ItemsCreator>(p + "/Machine").LineAutomatic() == 1 &&
           Get<CarStorage>(p + "/Truck")._carAutomatic == 1;
  }
};

TEST_F(HireFactoryManagerTest, OffersBothWaysOnEveryLine) {
  RunFixture("windows");
  for (const int line : {0, 1}) {
    SCOPED_TRACE(line);
    Press("/Ui/Hire" + std::to_string(line));
    EXPECT_TRUE(Shown("/HireWindow/Window"));
    EXPECT_TRUE(Shown("/HireWindow/Window/Hire"));
    EXPECT_TRUE(Shown("/HireWindow/Window/Ads"));
    EXPECT_EQ(TextOf("/HireWindow/Window/Price"), line == 0 ? "1K" : "50K");
    EXPECT_EQ(LastClip("/HireWindow"), "window");
    // Closed before the next line's turn, so that the window seen there was opened by its own
    // button.
    Press("/HireWindow/Window/Close");
    EXPECT_FALSE(Shown("/HireWindow/Window"));
  }
}

TEST_F(HireFactoryManagerTest, HireForMoneyOrByAdAutomatesTheLine) {
  struct Case {
    bool paid;
    double balance;
  };
  for (const Case c : {Case{true, 1000}, Case{false, 0}}) {
    SCOPED_TRACE(c.paid);
    store = MemoryStore();
    RunFixture("windows");
    SetMoney(c.balance);
    Press("/Ui/Hire0");
    EXPECT_EQ(Sprite("/HireWindow/Window/Hire"), Picture(c.paid));
    // Discards what was reported up to here, leaving just the hire's own event for the check
    // below.
    DesignEvents();
    if (c.paid) {
      Press("/HireWindow/Window/Hire");
    } else {
      // Enters the ad route directly at the method that grants the manager, with no button press.
      Window().AdsHireManager();
    }
    EXPECT_DOUBLE_EQ(Money(), 0);
    EXPECT_TRUE(Automatic(0));
    EXPECT_FALSE(Automatic(1));
    EXPECT_FALSE(Shown("/HireWindow/Window/Hire"));
    EXPECT_FALSE(Shown("/HireWindow/Window/Ads"));
    EXPECT_EQ(DesignEvents(), std::vector<std::string>{"Unlocked_Machines_Manager_0"});
    EXPECT_EQ(LastClip("/HireWindow"), "upgrade");
    // Saved by the line: the next game starts automatic.
    Restart();
    EXPECT_TRUE(Automatic(0));
  }
}

TEST_F(HireFactoryManagerTest, UnaffordableHireOnlyRefreshesThePicture) {
  RunFixture("windows");
  SetMoney(50000);
  Press("/Ui/Hire1");
  EXPECT_EQ(Sprite("/HireWindow/Window/Hire"), Picture(true));
  // The balance drops by one while the window is open. The picture still says affordable until the
  // press finds the price of 50000 out of reach and refreshes it.
  SetMoney(49999);
  DesignEvents();
  Press("/HireWindow/Window/Hire");
  EXPECT_DOUBLE_EQ(Money(), 49999);
  EXPECT_FALSE(Automatic(1));
  EXPECT_TRUE(DesignEvents().empty());
  EXPECT_EQ(Sprite("/HireWindow/Window/Hire"), Picture(false));
}

TEST_F(HireFactoryManagerTest, LineWithoutAPriceIsNotForSale) {
  Run(WithReplaced(UpgradesFixture("windows"), R"("priceFactoryHireManager": [1000, 50000])",
                   R"("priceFactoryHireManager": [1000])"));
  SetMoney(100);
  Press("/Ui/Hire1");
  Press("/HireWindow/Window/Hire");
  EXPECT_DOUBLE_EQ(Money(), 100);
  EXPECT_FALSE(Automatic(1));
}

}  // namespace
}  // namespace dulcora
