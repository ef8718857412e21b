// The shop expansion: what each level shows, buying the next one, the top
// level, and what a restart arranges.
#include <gtest/gtest.h>

#include "host/Button.h"
#include "host/ParticleSystem.h"
#include "shop/ExpandShop.h"
#include "shop/OpenShopLine.h"
#include "shop/tests/ShopScene.h"

namespace dulcora {
namespace {

// Runs the whole shop scene and compares what it shows with an expected row for each level.
// ExpectLevel is the shared check: it reads the level, wall, floors, areas, signs, buy controls
// and both price labels, so a purchase that updates only some of them fails. Levels are gained by
// a paid purchase or by AdsOpen, which takes no money, and Restart arranges the scene again from
// the store. Level, money and store carry over between the steps of a test, so their order
// matters.
class ExpandShopTest : public ShopScene {
 protected:
  void SetUp() override { Run(ShopFixture("shop")); }
  ExpandShop& Expansion() { return Get<ExpandShop>("/Expansion"); }
  // Which of the four floors, areas, buy controls and signs show.
  std::string Shows(const std::string& kind) {
    // Character i stands for object i, so "0100" means that only the second one shows.
    std::string out;
    for (int i = 0; i < 4; ++i) out += Shown(kind + std::to_string(i)) ? '1' : '0';
    return out;
  }
  void ExpectLevel(int level, const std::string& floors, const std::string& areas,
                   const std::string& buyControls, const std::string& price) {
    SCOPED_TRACE("level " + std::to_string(level));
    EXPECT_EQ(Expansion()._shopLevel, level);
    EXPECT_EQ(At("/Shop/Wall").localPosition(), (Vec3{1.8f - static_cast<float>(level), 0, 0}));
    EXPECT_EQ(Shows("/Shop/Floor"), floors);
    EXPECT_EQ(Shows("/Shop/Area"), areas);
    EXPECT_EQ(Shows("/Ui/Buy"), buyControls);
    // The signs are the complement of the areas: at level 1 the areas read "1100" and both sets of
    // signs "0011".
    EXPECT_EQ(Shows("/Shop/Tablet"), Inverse(areas));
    EXPECT_EQ(Shows("/Ui/Tablet"), Inverse(areas));
    EXPECT_EQ(TextOf("/Ui/ExpandWindow/Price"), price);
    EXPECT_EQ(TextOf("/Shop/ExpandButton/Price"), price);
  }
  static std::string Inverse(std::string shown) {
    for (char& c : shown) c = c == '1' ? '0' : '1';
    return shown;
  }
};

TEST_F(ExpandShopTest, ANewGameShowsTheSmallShop) {
  ExpectLevel(0, "1000", "1000", "0000", "500");
  EXPECT_EQ(At("/Shop/ExpandButton").localPosition(), (Vec3{3, 0, 0}));
  EXPECT_EQ(At("/Shop/Wall").localPosition().x, 1.8f);
}

TEST_F(ExpandShopTest, EachBoughtLevelRevealsTheNextAreaUpToTheTop) {
  // The exact sum of the three prices, so the money left steps through 55000 and 50000 to 0 and a
  // wrong charge shows.
  Earn(500 + 5000 + 50000);
  Press("/Shop/ExpandButton");
  ExpectLevel(1, "0100", "1100", "0100", "5K");
  EXPECT_NEAR(At("/Shop/Wall").localPosition().x, 0.8f, 1e-6f);
  EXPECT_EQ(Get<ParticleSystem>("/Shop/Wall").playCount(), 1);
  EXPECT_EQ(At("/Shop/ExpandButton").localPosition(), (Vec3{3, 0, 3}));
  EXPECT_EQ(store.GetInt("expandShopLevel"), 1);
  EXPECT_EQ(Money(), 55000.0);

  // The window starts hidden with its buy control inside, so it is opened first; it stays open for
  // the second purchase.
  Press("/Ui/OpenExpand");
  Press("/Ui/ExpandWindow/Buy");
  ExpectLevel(2, "0010", "1110", "0110", "50K");
  Press("/Ui/ExpandWindow/Buy");
  ExpectLevel(3, "0001", "1111", "0111", "Max");
  EXPECT_EQ(Money(), 0.0);
  EXPECT_EQ(Get<ParticleSystem>("/Shop/Wall").playCount(), 3);

  // At the top the window's control is off and the scene's button gone.
  EXPECT_FALSE(Get<Button>("/Ui/ExpandWindow/Buy").interactable);
  EXPECT_FALSE(Shown("/Shop/ExpandButton"));
  // Plenty of money, so the refusals below cannot come from a lack of it. The calls are made
  // directly because one control is off and the other hidden.
  Earn(1e9);
  Expansion().BuyExpandShopButton();
  Expansion().AdsOpen();  // a late reward
  ExpectLevel(3, "0001", "1111", "0111", "Max");
  EXPECT_EQ(Money(), 1e9);
  EXPECT_EQ(store.GetInt("expandShopLevel"), 3);
  EXPECT_EQ(Get<ParticleSystem>("/Shop/Wall").playCount(), 3);
}

TEST_F(ExpandShopTest, TooLittleMoneyBuysNoLevel) {
  Earn(499);
  Press("/Shop/ExpandButton");
  ExpectLevel(0, "1000", "1000", "0000", "500");
  EXPECT_EQ(Money(), 499.0);
  // Neither the start nor the refusal writes the key, not even as level 0.
  EXPECT_FALSE(store.HasKey("expandShopLevel"));
}

TEST_F(ExpandShopTest, ARestartArrangesTheSavedLevelAndKeepsBoughtLinesOpen) {
  Earn(500 + 1000);
  Expansion().BuyExpandShopButton();
  Get<OpenShopLine>("/Purchase").BuyShopLine(1);
  EXPECT_FALSE(Shown("/Ui/Buy1"));
  Restart();
  ExpectLevel(1, "0100", "1100", "0000", "5K");
  EXPECT_TRUE(Shown("/Shop/Line1"));
  // An unbought line's control shows again at every start.
  Expansion().AdsOpen();
  Restart();
  ExpectLevel(2, "0010", "1110", "0010", "50K");
  // A saved level that the game never writes is arranged as the nearest one.
  for (const auto& [saved, level] : {std::pair{7, 3}, std::pair{-2, 0}}) {
    store.SetInt("expandShopLevel", saved);
    Restart();
    EXPECT_EQ(Expansion()._shopLevel, level) << saved;
  }
}

TEST_F(ExpandShopTest, TheWindowOpensAndClosesInTurn) {
  EXPECT_FALSE(Shown("/Ui/ExpandWindow"));
  Press("/Ui/OpenExpand");
  EXPECT_TRUE(Expansion().isOpen);
  EXPECT_TRUE(Shown("/Ui/ExpandWindow"));
  Press("/Ui/OpenExpand");
  EXPECT_FALSE(Expansion().isOpen);
  EXPECT_FALSE(Shown("/Ui/ExpandWindow"));
}

}  // namespace
}  // namespace dulcora
