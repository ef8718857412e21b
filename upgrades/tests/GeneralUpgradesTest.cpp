/*
 * Drives the one button that walks through the upgrades of the whole game and buys whichever is
 * its current target. RunGeneral writes the opened lines into the store and then starts the scene,
 * because the lines are read from there. Tests then press the button, skip with FindCheepUpgrade
 * or jump with NextGeneralObject. The outcome is read from the button's picture and texts, and
 * from the line index held by the window that does the buying. Kinds follow one another as seller,
 * main storage, machine, truck, then seller again.
 */
#include "upgrades/GeneralUpgrades.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/Button.h"
#include "logistics/CarStorage.h"
#include "logistics/MainStorage.h"
#include "production/ItemsCreator.h"
#include "shop/ShopLine.h"
#include "upgrades/CarStorageUpgrade.h"
#include "upgrades/UpgradesManager.h"
#include "upgrades/tests/UpgradesScene.h"

namespace dulcora {
namespace {

class GeneralUpgradesTest : public UpgradesScene {
 protected:
  // Two open shop lines and one factory line bought beyond the first.
  void RunGeneral(int openShopLines = 2) {
    for (int i = 1; i < openShopLines; ++i)
      store.SetInt("shopLinePreferens" + std::to_string(i), 1);
    store.SetInt("_openedFactoryLineByIndex", 1);
    store.SetInt("_openedFactoryLine1", 1);
    RunFixture("general");
  }
  GeneralUpgrades& General() { return Get<GeneralUpgrades>("/General"); }
  // Gives the picture name, which is the same for both sellers and for both trucks. A test that
  // must know the line also reads the Target text or the window's _id.
  std::string Target() { return Sprite("/General/Button/Picture"); }
  bool Pressable() { return Get<Button>("/General/Button").interactable; }
  // Picks the lines that announce a skip. Log hands out its lines once, so a second call returns
  // just the skips made since the first.
  std::vector<std::string> SkipLines() {
    std::vector<std::string> out;
    for (const std::string& line : Log())
      if (line.rfind("TEMP COUNTER", 0) == 0) out.push_back(line);
    return out;
  }
};

TEST_F(GeneralUpgradesTest, EightPurchasesWalkTheWholeCycle) {
  RunGeneral();
  // Large enough that affordability plays no part in the order of the eight purchases.
  SetMoney(1e9);
  std::vector<std::string> visited;
  std::vector<std::string> named;
  for (int i = 0; i < 8; ++i) {
    // Target and name are read before the press, since the press already moves on to the next
    // target.
    visited.push_back(Target());
    named.push_back(TextOf("/General/Button/Target"));
    Press("/General/Button");
  }
  EXPECT_EQ(visited, (std::vector<std::string>{"seller", "seller", "storage", "machine0",
                                               "machine1", "truck", "truck", "seller"}));
  // The trucks and sellers share a picture: the name tells their lines apart.
  EXPECT_EQ(named, (std::vector<std::string>{"Seller 1", "Seller 2", "Main storage", "Machine 1",
                                             "Machine 2", "Truck 1", "Truck 2", "Seller 1"}));
  EXPECT_EQ(Get<ShopLine>("/Shop/Line0").LevelSeller(), 2);
  EXPECT_EQ(Get<ShopLine>("/Shop/Line1").LevelSeller(), 1);
  EXPECT_EQ(Get<ShopLine>("/Shop/Line2").LevelSeller(), 0);
  EXPECT_EQ(Get<MainStorage>("/Storage").LevelMainStorage(), 1);
  EXPECT_EQ(Get<ItemsCreator>("/Factory/Line0/Machine")._itemLevel, 1);
  EXPECT_EQ(Get<ItemsCreator>("/Factory/Line1/Machine")._itemLevel, 1);
  EXPECT_EQ(Get<CarStorage>("/Factory/Line0/Truck").GetCarLevel(), 1);
  EXPECT_EQ(Get<CarStorage>("/Factory/Line1/Truck").GetCarLevel(), 1);
  // Next up: the seller of line 1, bought once.
  EXPECT_EQ(Target(), "seller");
  EXPECT_EQ(TextOf("/General/Button/Level"), "Lvl.2");
  // The second seller starts at 2000. One purchase multiplies that by 1.15, and about 2300 is
  // shown shortened.
  EXPECT_EQ(TextOf("/General/Button/Price"), "2.3K");
}

TEST_F(GeneralUpgradesTest, NextKindStartsAtItsFirstTarget) {
  RunGeneral();
  EXPECT_EQ(Target(), "seller");
  EXPECT_EQ(TextOf("/General/Button/Price"), "15");
  EXPECT_EQ(TextOf("/General/Button/Level"), "Lvl.1");
  // Jumps to the next kind at once, without visiting the second line of the current kind as
  // purchases do.
  General().NextGeneralObject();
  EXPECT_EQ(Target(), "storage");
  EXPECT_EQ(TextOf("/General/Button/Price"), "100");
  General().NextGeneralObject();
  EXPECT_EQ(Target(), "machine0");
  General().NextGeneralObject();
  // A new truck reads level 1, as its window does.
  EXPECT_EQ(Target(), "truck");
  EXPECT_EQ(TextOf("/General/Button/Level"), "Lvl.1");
  EXPECT_EQ(TextOf("/General/Button/Price"), "15");
  General().NextGeneralObject();
  EXPECT_EQ(Target(), "seller");
}

TEST_F(GeneralUpgradesTest, AtMostFourSkipsBetweenPurchases) {
  RunGeneral();
  // Empties the log, so that the skips counted below are those of this test's own calls.
  Log();
  std::vector<std::string> visited;
  // Five calls against an allowance of four: the fourth comes back round to the seller, and the
  // fifth leaves the target and the log unchanged.
  for (int i = 0; i < 5; ++i) {
    General().FindCheepUpgrade();
    visited.push_back(Target());
  }
  EXPECT_EQ(visited,
            (std::vector<std::string>{"storage", "machine0", "truck", "seller", "seller"}));
  EXPECT_EQ(SkipLines(), (std::vector<std::string>{"TEMP COUNTER1", "TEMP COUNTER2",
                                                   "TEMP COUNTER3", "TEMP COUNTER4"}));
  // A purchase moves on and allows four more; from the seller of line 1 a
  // skip passes the main storage by.
  SetMoney(15);
  Press("/General/Button");
  EXPECT_DOUBLE_EQ(Money(), 0);
  EXPECT_EQ(Get<UpgradesManager>("/SellerWindow")._id, 1);
  General().FindCheepUpgrade();
  EXPECT_EQ(Target(), "machine0");
  // The count restarts at 1 after the purchase instead of going on from 4.
  EXPECT_EQ(SkipLines(), std::vector<std::string>{"TEMP COUNTER1"});
}

TEST_F(GeneralUpgradesTest, SkipKeepsTheLineIndex) {
  struct Case {
    int kind;
    int line;
    const char* after;
    int windowLine;
  };
  // From machine 1 to truck 1, from truck 1 to the seller of line 1.
  for (const Case c : {Case{2, 1, "truck", 1}, Case{3, 1, "seller", 1}}) {
    SCOPED_TRACE(c.kind);
    // Each case starts from an empty save, so nothing carries over from the one before.
    store = MemoryStore();
    RunGeneral();
    General()._generalObject = c.kind;
    General()._innerObject = c.line;
    // The two fields were written directly. This call makes them the current target before the
    // skip starts from it.
    General().SelectUpgradeComponent();
    General().FindCheepUpgrade();
    EXPECT_EQ(Target(), c.after);
    // The picture after the skip is the same for both lines, so the line is read from the window
    // that would make the purchase: the truck window after a machine, the seller window after a
    // truck.
    const int windowLine = c.kind == 2 ? Get<CarStorageUpgrade>("/TruckWindow")._id
                                       : Get<UpgradesManager>("/SellerWindow")._id;
    EXPECT_EQ(windowLine, c.windowLine);
  }
}

TEST_F(GeneralUpgradesTest, NoSkipWhileTheTargetIsAffordable) {
  RunGeneral();
  // Exactly the price of the first seller. An equal balance counts as affordable, so the call
  // neither moves the target nor uses up a skip.
  SetMoney(15);
  General().FindCheepUpgrade();
  EXPECT_EQ(Target(), "seller");
  EXPECT_EQ(General()._tempCounter, 0);
}

TEST_F(GeneralUpgradesTest, OnlyTheFirstShopLineOpenLeadsToTheMainStorage) {
  // With a single shop line there is no second seller to visit, so one purchase already finishes
  // that kind.
  RunGeneral(1);
  SetMoney(1e9);
  Press("/General/Button");
  EXPECT_EQ(Target(), "storage");
}

TEST_F(GeneralUpgradesTest, PressableWhileTheBalanceCoversThePrice) {
  RunGeneral();
  struct Case {
    double balance;
    bool pressable;
  };
  // The limit is inclusive: 15 pays for the seller at 15, and 14.99 does not. The third case
  // checks that the button recovers after being dimmed.
  for (const Case c : {Case{15, true}, Case{14.99, false}, Case{1000, true}}) {
    SCOPED_TRACE(c.balance);
    SetMoney(c.balance);
    EXPECT_EQ(Pressable(), c.pressable);
    // Only the opacity changes: the picture, arrow and both texts stay white and drop from 255 to
    // 150 together.
    const std::uint8_t alpha = c.pressable ? 255 : 150;
    EXPECT_EQ(Get<Image>("/General/Button/Picture").color, (Color{255, 255, 255, alpha}));
    EXPECT_EQ(Get<Image>("/General/Button/Arrow").color, (Color{255, 255, 255, alpha}));
    EXPECT_EQ(Get<Text>("/General/Button/Price").color, (Color{255, 255, 255, alpha}));
    EXPECT_EQ(Get<Text>("/General/Button/Level").color, (Color{255, 255, 255, alpha}));
  }
  EXPECT_EQ(Refused("/General/Button"), "");
  SetMoney(0);
  EXPECT_NE(Refused("/General/Button"), "");
}

TEST_F(GeneralUpgradesTest, StateAfterAPurchaseIsJudgedAgainstThePriceJustPaid) {
  RunGeneral();
  // 40 minus 15 leaves 25, an amount between the price just paid and the 2000 of the next seller,
  // so the two possible judgements differ.
  SetMoney(40);
  Press("/General/Button");
  // 25 left covers the seller just bought, not the next target at 2000.
  EXPECT_DOUBLE_EQ(Money(), 25);
  EXPECT_TRUE(Pressable());
  // Setting the same amount again is enough to have the button judged anew, this time against the
  // new target.
  SetMoney(25);
  EXPECT_FALSE(Pressable());
}

TEST_F(GeneralUpgradesTest, ButtonIsJudgedAtSceneStart) {
  // The balance is saved as text. It has to be in the store before the scene starts, as the button
  // is judged during that start.
  store.SetString("_money", "20");
  RunGeneral();
  EXPECT_TRUE(Pressable());
  // Changes the save behind the running scene, so the lower balance takes effect with the restart.
  store.SetString("_money", "10");
  Restart();
  EXPECT_FALSE(Pressable());
}

}  // namespace
}  // namespace dulcora
