/*
 * Checks the component behind two windows of the shop lines: one upgrades the seller, the other
 * hires a manager. Opening a window selects a line, and later purchases, paid or by ad, act on
 * that line even after the window is closed. SetID also selects a line, but it neither shows the
 * window nor loads the line's progress counter. Paid actions take money and may advance the
 * tutorial, while the ad versions do neither.
 */
#include "upgrades/UpgradesManager.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/GameBalance.h"
#include "core/SaveKeys.h"
#include "progression/Tutorial.h"
#include "shop/ShopLine.h"
#include "upgrades/tests/UpgradesScene.h"

namespace dulcora {
namespace {

class UpgradesManagerTest : public UpgradesScene {
 protected:
  UpgradesManager& Window() { return Get<UpgradesManager>("/Upgrades"); }
  ShopLine& Line(int id) { return Get<ShopLine>("/Shop/Line" + std::to_string(id)); }
};

TEST_F(UpgradesManagerTest, SellerWindowShowsTheLineInItsTexts) {
  struct Case {
    int line;
    int multiplier;
    const char* speed;
    const char* earning;
    const char* next;
    const char* price;
  };
  // Line 0 sells for 15 (1500 with a multiplier of 100), line 1 for 700; the
  // next level promises 7 % more, whatever the line's own growth.
  const Case cases[] = {
      {0, 1, "5.50 sec", "15", "1.1", "15"},
      {0, 100, "5.50 sec", "1.5K", "105.0", "15"},
      {1, 1, "4.00 sec", "700", "49.0", "2K"},
  };
  for (const Case& c : cases) {
    // Joins both inputs into one number for the trace: 1, 100 and 1001 for the three cases.
    SCOPED_TRACE(c.line * 1000 + c.multiplier);
    store = MemoryStore();
    RunFixture("seller");
    GameBalance::Of(*app).SellerMultiplier = c.multiplier;
    // The multiplier is changed after the scene has started, so the line must work out its
    // earnings again before the window shows them.
    Line(c.line).UpdateEarnMoney();
    Press("/Ui/Seller" + std::to_string(c.line));
    EXPECT_TRUE(Shown("/Upgrades/SellerWindow"));
    EXPECT_EQ(TextOf("/Upgrades/SellerWindow/Speed"), c.speed);
    EXPECT_EQ(TextOf("/Upgrades/SellerWindow/Earning"), c.earning);
    EXPECT_EQ(TextOf("/Upgrades/SellerWindow/Next"), c.next);
    EXPECT_EQ(TextOf("/Upgrades/SellerWindow/Price"), c.price);
    EXPECT_EQ(TextOf("/Upgrades/SellerWindow/Level"), "Level 1");
    EXPECT_EQ(LastClip("/Upgrades"), "window");
  }
}

TEST_F(UpgradesManagerTest, SaleDurationOfALineNeverOpenedReadsZero) {
  // A line that was never active has not saved its sale duration yet.
  Run(WithReplaced(UpgradesFixture("seller"), R"({"name": "Line1", )",
                   R"({"name": "Line1", "active": false, )"));
  // Opens the window by calling it directly with the index of the inactive line.
  Window().OpenSellerWindow(1);
  EXPECT_EQ(TextOf("/Upgrades/SellerWindow/Speed"), "0.00 sec");
}

TEST_F(UpgradesManagerTest, PaidUpgradeNeedsTheWholePrice) {
  struct Case {
    double balance;
    bool bought;
  };
  for (const Case c : {Case{15, true}, Case{14.99, false}}) {
    SCOPED_TRACE(c.balance);
    store = MemoryStore();
    RunFixture("seller");
    SetMoney(c.balance);
    Press("/Ui/Seller0");
    // Taken after the window's opening sound, so that only a purchase can raise the count.
    const int plays = Plays("/Upgrades");
    Press("/Upgrades/SellerWindow/Buy");
    EXPECT_DOUBLE_EQ(Money(), c.bought ? 0.0 : c.balance);
    EXPECT_EQ(Line(0).LevelSeller(), c.bought ? 1 : 0);
    EXPECT_EQ(Plays("/Upgrades"), plays + (c.bought ? 1 : 0));
    EXPECT_EQ(TextOf("/Upgrades/SellerWindow/Level"), c.bought ? "Level 2" : "Level 1");
    // 15 × 1.15 = 17.25, held as 17.
    EXPECT_EQ(TextOf("/Upgrades/SellerWindow/Price"), c.bought ? "17" : "15");
    // Not affordable in either case: a purchase leaves 0 against 17, and without one 14.99 falls
    // short of 15.
    EXPECT_EQ(Sprite("/Upgrades/SellerWindow/Buy"), Picture(false));
  }
}

TEST_F(UpgradesManagerTest, BuyButtonPictureFollowsTheBalanceAtEachRefresh) {
  RunFixture("seller");
  SetMoney(100);
  Press("/Ui/Seller0");
  EXPECT_EQ(Sprite("/Upgrades/SellerWindow/Buy"), Picture(true));
  // Makes sure that the two pictures differ. If they were equal, the checks around this line would
  // prove nothing.
  EXPECT_NE(Picture(true), Picture(false));
  SetMoney(10);
  // Only the window's own refreshes change it.
  EXPECT_EQ(Sprite("/Upgrades/SellerWindow/Buy"), Picture(true));
  // Opening the window again is one of its refreshes, and 10 is now judged against the price of
  // 15.
  Press("/Upgrades/SellerWindow/Close");
  Press("/Ui/Seller0");
  EXPECT_EQ(Sprite("/Upgrades/SellerWindow/Buy"), Picture(false));
}

TEST_F(UpgradesManagerTest, ProgressBarRunsTenStepsPerLineAndIsSaved) {
  RunFixture("seller");
  SetMoney(1e9);
  Press("/Ui/Seller0");
  for (int i = 0; i < 3; ++i) Press("/Upgrades/SellerWindow/Buy");
  EXPECT_FLOAT_EQ(Fill("/Upgrades/SellerWindow/Progress"), 0.3f);
  EXPECT_EQ(SavedInt("progressManagerValue0"), 3);

  // Another line has its own counter.
  Press("/Upgrades/SellerWindow/Close");
  Press("/Ui/Seller1");
  EXPECT_FLOAT_EQ(Fill("/Upgrades/SellerWindow/Progress"), 0.0f);

  // The counter comes back with the window, after a restart too.
  Restart();
  // The counter in memory is still 0 after the restart. The saved 3 is loaded when the window
  // opens for that line.
  EXPECT_EQ(Window().progressManagerValue, 0);
  Press("/Ui/Seller0");
  EXPECT_FLOAT_EQ(Fill("/Upgrades/SellerWindow/Progress"), 0.3f);
  // Three saved steps and six new ones make nine; the next press completes the ten.
  for (int i = 0; i < 6; ++i) Press("/Upgrades/SellerWindow/Buy");
  EXPECT_FLOAT_EQ(Fill("/Upgrades/SellerWindow/Progress"), 0.9f);
  Press("/Upgrades/SellerWindow/Buy");
  EXPECT_FLOAT_EQ(Fill("/Upgrades/SellerWindow/Progress"), 0.0f);
  // The counter starts over at 0 while the seller keeps the level of all ten purchases.
  EXPECT_EQ(SavedInt("progressManagerValue0"), 0);
  EXPECT_EQ(Line(0).LevelSeller(), 10);
}

TEST_F(UpgradesManagerTest, SelectingALineKeepsTheCounterOfTheLineLastOpened) {
  RunFixture("seller");
  SetMoney(1e9);
  Press("/Ui/Seller0");
  Press("/Upgrades/SellerWindow/Buy");
  Press("/Upgrades/SellerWindow/Buy");
  Press("/Upgrades/SellerWindow/Close");
  Window().SetID(1);
  EXPECT_DOUBLE_EQ(Window().priceUpgrade, 2000);
  EXPECT_EQ(TextOf("/Upgrades/SellerWindow/Earning"), "700");
  EXPECT_FALSE(Shown("/Upgrades/SellerWindow"));
  Window().UpgradeSeller();
  EXPECT_EQ(Line(1).LevelSeller(), 1);
  EXPECT_EQ(SavedInt("progressManagerValue1"), 3);
  EXPECT_EQ(SavedInt("progressManagerValue0"), 2);
}

TEST_F(UpgradesManagerTest, AdUpgradeWorksOnTheLastLineWithTheWindowClosed) {
  RunFixture("seller");
  Press("/Ui/Seller1");
  Press("/Upgrades/SellerWindow/Close");
  Window().AdsUpgrade();
  EXPECT_EQ(Line(1).LevelSeller(), 1);
  EXPECT_DOUBLE_EQ(Money(), 0);
  EXPECT_EQ(TextOf("/Upgrades/SellerWindow/Level"), "Level 2");
  EXPECT_EQ(TextOf("/Upgrades/SellerWindow/Speed"), "3.98 sec");
  EXPECT_FLOAT_EQ(Fill("/Upgrades/SellerWindow/Progress"), 0.1f);
  EXPECT_EQ(SavedInt("progressManagerValue1"), 1);
  EXPECT_EQ(LastClip("/Upgrades"), "upgrade");
  // One more than the line's own level, in agreement with the label.
  EXPECT_EQ(Window().GetLevel(), 2);
  // 2000 × 1.15 in single precision is just below 2300.
  EXPECT_DOUBLE_EQ(Window().GetPrice(), 2299);
}

TEST_F(UpgradesManagerTest, ManagerWindowOffersTheAdOnlyBeyondTheFirstLine) {
  RunFixture("seller");
  Press("/Ui/Manager0");
  EXPECT_TRUE(Shown("/Upgrades/ManagerWindow"));
  EXPECT_TRUE(Shown("/Upgrades/ManagerWindow/Hire"));
  EXPECT_FALSE(Shown("/Upgrades/ManagerWindow/Ads"));
  EXPECT_EQ(TextOf("/Upgrades/ManagerWindow/Price"), "500");
  Press("/Upgrades/ManagerWindow/Close");
  EXPECT_FALSE(Shown("/Upgrades/ManagerWindow"));
  Press("/Ui/Manager1");
  EXPECT_TRUE(Shown("/Upgrades/ManagerWindow/Hire"));
  EXPECT_TRUE(Shown("/Upgrades/ManagerWindow/Ads"));
  EXPECT_EQ(TextOf("/Upgrades/ManagerWindow/Price"), "1.5K");
}

TEST_F(UpgradesManagerTest, HiringHidesBothButtonsAndReportsOnce) {
  struct Case {
    bool paid;
    double balance;
    double left;
  };
  for (const Case c : {Case{true, 1500, 0}, Case{false, 0, 0}}) {
    SCOPED_TRACE(c.paid);
    store = MemoryStore();
    RunFixture("seller");
    SetMoney(c.balance);
    Press("/Ui/Manager1");
    // Drops the events reported so far, so that the hire must account for exactly one.
    DesignEvents();
    if (c.paid) {
      Press("/Upgrades/ManagerWindow/Hire");
    } else {
      // Grants the manager by calling the ad route directly on the line whose window is open.
      Window().AdsHireManager();
    }
    EXPECT_DOUBLE_EQ(Money(), c.left);
    EXPECT_EQ(Line(1)._sellingManager, 1);
    EXPECT_TRUE(Shown("/Shop/Line1/ManagerFigure"));
    EXPECT_FALSE(Shown("/Upgrades/ManagerWindow/Hire"));
    EXPECT_FALSE(Shown("/Upgrades/ManagerWindow/Ads"));
    EXPECT_EQ(DesignEvents(), std::vector<std::string>{"Unlocked_Shop_Manager_1"});
    EXPECT_EQ(LastClip("/Upgrades"), "upgrade");
    // Opening again offers the hire again.
    Press("/Ui/Manager1");
    EXPECT_TRUE(Shown("/Upgrades/ManagerWindow/Hire"));
  }
}

TEST_F(UpgradesManagerTest, UnaffordableHireDoesNothing) {
  RunFixture("seller");
  // One short of the price of 1500.
  SetMoney(1499);
  Press("/Ui/Manager1");
  DesignEvents();
  // Opening already played a sound, so the count is taken here; a refused hire must add none.
  const int plays = Plays("/Upgrades");
  Press("/Upgrades/ManagerWindow/Hire");
  EXPECT_DOUBLE_EQ(Money(), 1499);
  EXPECT_EQ(Line(1)._sellingManager, 0);
  EXPECT_TRUE(Shown("/Upgrades/ManagerWindow/Hire"));
  EXPECT_TRUE(DesignEvents().empty());
  EXPECT_EQ(Plays("/Upgrades"), plays);
}

TEST_F(UpgradesManagerTest, OnlyPaidActionsAdvanceTheTutorialAtTheirStep) {
  struct Case {
    const char* action;
    int step;
    bool advances;
  };
  // Each paid action appears once at the step that waits for it and once at another. The ad
  // versions are tried at the matching step, where a paid action would advance.
  const Case cases[] = {
      {"paid upgrade", 5, true},   {"paid upgrade", 4, false},   {"ad upgrade", 5, false},
      {"paid hire", 7, true},      {"paid hire", 5, false},      {"ad hire", 7, false},
      {"manager window", 8, true}, {"manager window", 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " at " + std::to_string(c.step));
    store = MemoryStore();
    // Adds a tutorial already standing at the step under test, so no earlier steps have to be
    // played through.
    Run(WithRootObject(UpgradesFixture("seller"), TutorialObject(c.step)));
    SetMoney(1e6);
    const std::string action = c.action;
    if (action == "paid upgrade") {
      Press("/Ui/Seller0");
      Press("/Upgrades/SellerWindow/Buy");
    } else if (action == "ad upgrade") {
      Press("/Ui/Seller0");
      Window().AdsUpgrade();
    } else if (action == "paid hire") {
      Press("/Ui/Manager0");
      Press("/Upgrades/ManagerWindow/Hire");
    } else if (action == "ad hire") {
      Press("/Ui/Manager1");
      Window().AdsHireManager();
    } else {
      // Opening the window is the whole action here. It does not advance step 7, so in the paid
      // hire case the advance comes from the hire.
      Press("/Ui/Manager0");
    }
    // Compares with the starting step, so a move to whichever other step counts as an advance.
    EXPECT_EQ(Get<Tutorial>("/Tutorial").TutorialStep() != c.step, c.advances);
  }
}

}  // namespace
}  // namespace dulcora
