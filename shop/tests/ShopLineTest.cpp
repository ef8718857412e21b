// A shop line's sales: by tap and by a hired manager, what a completed sale
// pays, takes and shows, the seller levels and what a restart brings back.
#include <gtest/gtest.h>

#include <limits>

#include "core/GameBalance.h"
#include "host/Animator.h"
#include "host/Image.h"
#include "host/NavAgent.h"
#include "host/ParticleSystem.h"
#include "host/SoundSource.h"
#include "progression/Tutorial.h"
#include "shop/Buyer.h"
#include "shop/ShopLine.h"
#include "shop/tests/ShopScene.h"

namespace dulcora {
namespace {

class ShopLineTest : public ShopScene {
 protected:
  void Start(const std::string& extraRoot = "") {
    const std::string sale = ShopFixture("sale");
    Run(extraRoot.empty() ? sale : WithRoot(sale, extraRoot));
  }
  ShopLine& Line() { return Get<ShopLine>("/Shop/Line0"); }
  Buyer& BuyerAt(int i) { return Get<Buyer>("/Shop/Line0/Buyer" + std::to_string(i)); }
  void Sell() { Press("/Ui/Sell0"); }
  // The floating coin labels that exist now.
  std::vector<GameObject*> Coins() {
    std::vector<GameObject*> out;
    for (const auto& root : host->scene().roots())
      if (root->name().rfind("Coin#", 0) == 0 && !root->destroyed()) out.push_back(root.get());
    return out;
  }
  std::vector<int> Positions() {
    std::vector<int> out;
    for (int i = 0; i < 6; ++i) out.push_back(BuyerAt(i)._currentPosition);
    return out;
  }
};

TEST_F(ShopLineTest, ANewGameSellsOneGoodForFifteenAfterTheSaleDuration) {
  Start();
  EXPECT_EQ(Line().LevelSeller(), 0);
  EXPECT_EQ(Line().EarnMoney(), 15.0);
  EXPECT_EQ(Line().GetCostUpgrade(), 15.0f);
  EXPECT_EQ(Line().UseProduct(), 1);
  EXPECT_EQ(Line().SellingManager(), 0.0f);
  EXPECT_EQ(TextOf("/Shop/Line0/Level"), "Level<br>1");
  // The scene's duration is saved on the first start.
  EXPECT_EQ(store.GetFloat("_managerTimer0"), 3.0f);
  EXPECT_FALSE(store.HasKey("Tutorial"));

  Stock(3);
  Sell();
  EXPECT_TRUE(Line()._isActive);
  EXPECT_EQ(Get<Animator>("/Shop/Line0/Seller").TakeFiredTriggers(),
            std::vector<std::string>{"next"});
  Seconds(1.5);
  EXPECT_NEAR(Get<Image>("/Shop/Line0/TimerBar").fillAmount, 0.5f, 0.01f);
  Seconds(1.4);
  EXPECT_EQ(Money(), 0.0);  // not before the duration is over
  EXPECT_EQ(Storage().MainStorages(), 3);
  Seconds(0.2);
  EXPECT_EQ(Money(), 15.0);
  EXPECT_EQ(Storage().MainStorages(), 2);
  EXPECT_FALSE(Line()._isActive);
  EXPECT_EQ(store.GetInt("Tutorial"), 1);
  EXPECT_EQ(Get<SoundSource>("/Audio").lastPlayed(), "coin");
  // Every customer moved one point on.
  EXPECT_EQ(Positions(), (std::vector<int>{5, 4, 3, 2, 1, 6}));

  ASSERT_EQ(Coins().size(), 1u);
  GameObject& coin = *Coins().front();
  EXPECT_EQ(coin.Child("Label")->GetComponent<Text>()->text, "15");
  const Vec3 at = coin.position();
  EXPECT_FLOAT_EQ(at.x, 4.0f);
  EXPECT_FLOAT_EQ(at.y, 0.3f);
  EXPECT_FLOAT_EQ(at.z, 0.8f);
  Seconds(0.8);
  EXPECT_EQ(Coins().size(), 1u);
  Seconds(0.3);
  EXPECT_TRUE(Coins().empty());
  // Without a manager the next sale waits for the next tap.
  Seconds(5);
  EXPECT_EQ(Money(), 15.0);
}

TEST_F(ShopLineTest, TapsDuringASaleOrOnAnEmptyStorageStartNothing) {
  Start();
  Sell();  // nothing in stock
  EXPECT_FALSE(Line()._isActive);
  Seconds(4);
  EXPECT_EQ(Money(), 0.0);

  Stock(5);
  Sell();
  Seconds(1);
  Sell();
  Seconds(1);
  Sell();
  // The sale still ends when the first tap said.
  Seconds(1.05);
  EXPECT_EQ(Money(), 15.0);
  EXPECT_EQ(Storage().MainStorages(), 4);
  Seconds(4);
  EXPECT_EQ(Money(), 15.0);
}

TEST_F(ShopLineTest, ASaleThatFindsTheStorageShortTakesWhatIsLeftAndPaysInFull) {
  Start();
  struct Case {
    const char* what;
    int level;  // 15 takes two goods a sale
    int stockAtStart;
    int stockTakenMeanwhile;
    int stockAfter;
  };
  const Case cases[] = {
      {"one good, level 0", 0, 1, 0, 0},
      {"emptied during the sale", 0, 1, 1, 0},
      {"two wanted, one there", 15, 1, 0, 0},
      {"two wanted, three there", 15, 3, 0, 1},
  };
  double paid = 0;
  for (const Case& c : cases) {
    Line()._levelSeller = c.level;
    Line().UpdateEarnMoney();
    Stock(c.stockAtStart);
    Sell();
    Storage().UseMainStorage(c.stockTakenMeanwhile);
    Seconds(3.1);
    paid += Line().EarnMoney();
    EXPECT_DOUBLE_EQ(Money(), paid) << c.what;
    EXPECT_EQ(Storage().MainStorages(), c.stockAfter) << c.what;
  }
}

TEST_F(ShopLineTest, AManagerSellsByItselfWhileStockLasts) {
  Start();
  Line().HireSellerManager();
  EXPECT_EQ(store.GetInt("_sellingManager0"), 1);
  EXPECT_TRUE(Shown("/Shop/Line0/ManagerFigure"));
  EXPECT_FALSE(Shown("/Shop/Line0/HireManager"));

  // With an empty storage the line waits.
  Seconds(5);
  EXPECT_FALSE(Line()._isActive);
  EXPECT_EQ(Money(), 0.0);
  // A truck unloads: the next frame starts a sale, and as the line has never
  // counted down yet, the one after completes it.
  Storage().AddMainStorage(3);
  host->Step();
  EXPECT_TRUE(Line()._isActive);
  host->Step();
  EXPECT_EQ(Money(), 15.0);
  EXPECT_TRUE(Line()._isActive);  // the next one started in the same frame
  // The rest go at the full duration each, until the stock is gone.
  Seconds(2.9);
  EXPECT_EQ(Money(), 15.0);
  Seconds(0.2);
  EXPECT_EQ(Money(), 30.0);
  Seconds(3);
  EXPECT_EQ(Money(), 45.0);
  EXPECT_EQ(Storage().MainStorages(), 0);
  Seconds(6);
  EXPECT_EQ(Money(), 45.0);
  EXPECT_FALSE(Line()._isActive);
  // A tap starts nothing of its own when a manager sells.
  Storage().AddMainStorage(1);
  Sell();
  EXPECT_FALSE(Line()._isActive);
}

TEST_F(ShopLineTest, SellerLevelsFollowTheSinglePrecisionFactors) {
  Start();
  struct Level {
    int level;
    double earning;
    int cost;
    int goods;
  };
  const Level rows0[] = {
      {0, 15.0, 15, 1},     {1, 15.749999284744263, 17, 1}, {10, 24.433, 60, 1},
      {14, 29.699, 106, 1}, {15, 31.184, 122, 2},
  };
  for (const Level& l : rows0) {
    Line()._levelSeller = l.level;
    Line().UpdateEarnMoney();
    EXPECT_NEAR(Line().EarnMoney(), l.earning, 0.0005) << l.level;
    EXPECT_EQ(Line().costUpgrade, l.cost) << l.level;
    EXPECT_EQ(Line().UseProduct(), l.goods) << l.level;
  }
  EXPECT_EQ(Line().EarnMoney(), 15.0 * std::pow(static_cast<double>(1.05f), 15.0));
  // The second row takes ten goods a sale, growing from level 2.
  Line()._id = 1;
  const Level rows1[] = {
      {0, 700, 2000, 10}, {1, 735, 2299, 10}, {2, 771.75, 2644, 11}, {10, 1140.2, 8091, 16}};
  for (const Level& l : rows1) {
    Line()._levelSeller = l.level;
    Line().UpdateEarnMoney();
    EXPECT_NEAR(Line().EarnMoney(), l.earning, 0.05) << l.level;
    EXPECT_EQ(Line().costUpgrade, l.cost) << l.level;
    EXPECT_EQ(Line().UseProduct(), l.goods) << l.level;
  }
  // Far beyond any real level the price and the goods hold at the top of the
  // range instead of wrapping negative.
  Line()._levelSeller = 100000;
  Line().UpdateEarnMoney();
  EXPECT_EQ(Line().costUpgrade, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(Line().UseProduct(), std::numeric_limits<std::int32_t>::max());
  Line()._levelSeller = std::numeric_limits<std::int32_t>::max() - 1;
  Line().UpgradeSeller();
  EXPECT_EQ(Line().LevelSeller(), std::numeric_limits<std::int32_t>::max() - 1);
}

TEST_F(ShopLineTest, ALevelUpShortensTheSaleDownToItsFloorAndSetsTheWalkingSpeed) {
  Start();
  EXPECT_EQ(Get<NavAgent>("/Shop/Line0/Buyer0").speed, 2.0f);  // the scene's until a level up
  Line().UpgradeSeller();
  EXPECT_EQ(Line().ManagerTimer(), 3.0f - 0.02f);
  EXPECT_EQ(Line().LevelSeller(), 1);
  EXPECT_EQ(TextOf("/Shop/Line0/Level"), "Level<br>2");
  EXPECT_EQ(Get<ParticleSystem>("/Shop/Line0/Upgrade").playCount(), 1);
  EXPECT_EQ(store.GetInt("_levelSeller0"), 1);
  EXPECT_EQ(store.GetFloat("_managerTimer0"), 3.0f - 0.02f);
  EXPECT_EQ(Line().costUpgrade, 17);

  Line()._managerTimer = 1.81f;
  Line().UpgradeSeller();
  EXPECT_NEAR(Line().ManagerTimer(), 1.79f, 1e-6f);
  Line().UpgradeSeller();
  EXPECT_NEAR(Line().ManagerTimer(), 1.79f, 1e-6f);

  struct Speed {
    float duration;
    float speed;
  };
  const Speed speeds[] = {{6, 2.0f}, {4.01f, 2.0f}, {4, 2.5f}, {3.01f, 2.5f},
                          {3, 3.0f}, {2.01f, 3.0f}, {2, 3.5f}, {1.8f, 3.5f}};
  for (const Speed s : speeds) {
    Line()._managerTimer = s.duration;
    Line().UpgradeSpeedManager();
    EXPECT_EQ(Line()._agentSpeed, s.speed) << s.duration;
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(Get<NavAgent>("/Shop/Line0/Buyer" + std::to_string(i)).speed, s.speed);
  }
}

TEST_F(ShopLineTest, TheDoubledSellerMultiplierDoublesTheEarningUntilARestart) {
  Start();
  Line().UpgradeSeller();
  const double single = Line().EarnMoney();
  GameBalance::Of(*app).SellerMultiplier = 2;
  EXPECT_EQ(Line().UpdateEarnMoney(), 2 * single);
  EXPECT_EQ(Line().costUpgrade, 17);  // the price stays
  Stock(1);
  Sell();
  Seconds(3.1);
  EXPECT_EQ(Money(), 2 * single);
  Restart();
  EXPECT_EQ(Line().EarnMoney(), single);
}

TEST_F(ShopLineTest, ARestartRestoresLevelAndDurationButAManagerOnlyAfterTheTutorial) {
  Start(TutorialAt(7));
  Line().UpgradeSeller();
  Line().UpgradeSeller();
  Line().HireSellerManager();
  Restart();
  EXPECT_EQ(Line().LevelSeller(), 2);
  EXPECT_EQ(Line().ManagerTimer(), 3.0f - 0.02f - 0.02f);
  EXPECT_EQ(Line().costUpgrade, 19);
  EXPECT_EQ(TextOf("/Shop/Line0/Level"), "Level<br>3");
  // Still in the tutorial: the line sells by tap only and can be hired again.
  EXPECT_EQ(Line().SellingManager(), 0.0f);
  EXPECT_FALSE(Shown("/Shop/Line0/ManagerFigure"));
  EXPECT_TRUE(Shown("/Shop/Line0/HireManager"));
  Stock(2);
  Seconds(4);
  EXPECT_EQ(Money(), 0.0);
  // Once the tutorial is done, the next start brings the manager back.
  store.SetInt("TutorialDone", 1);
  Restart();
  EXPECT_EQ(Line().SellingManager(), 1.0f);
  EXPECT_TRUE(Shown("/Shop/Line0/ManagerFigure"));
  EXPECT_FALSE(Shown("/Shop/Line0/HireManager"));
  Seconds(0.1);
  EXPECT_GT(Money(), 0.0);
}

TEST_F(ShopLineTest, TheSellControlAdvancesTheTutorialOnceAtItsStep) {
  // The tutorial may pause before it shows the next step; every check waits
  // that pause out.
  const double pause = Tutorial::kActionPause + 0.1;
  struct Case {
    int step;
    bool manager;
    int after;
  };
  const Case cases[] = {{4, false, 5}, {4, true, 5}, {3, false, 3}, {5, false, 5}};
  for (const Case c : cases) {
    SCOPED_TRACE(std::to_string(c.step) + (c.manager ? " with a manager" : ""));
    store = MemoryStore();
    Start(TutorialAt(c.step));
    Tutorial& tutorial = Get<Tutorial>("/Tutorial");
    if (c.manager) Line().HireSellerManager();
    Sell();  // an empty storage skips the hook
    Seconds(pause);
    EXPECT_EQ(tutorial.TutorialStep(), c.step);
    Stock(5);
    Sell();
    Seconds(pause);
    EXPECT_EQ(tutorial.TutorialStep(), c.after);
    EXPECT_EQ(Line()._isTutorial, c.step == 4);
    // Back at step 4 in the same run, a line that advanced it once does not
    // again.
    tutorial._steps = 4;
    Sell();
    Seconds(pause);
    EXPECT_EQ(tutorial.TutorialStep(), c.step == 4 ? 4 : 5);
  }
}

TEST_F(ShopLineTest, TheFirstSaleMarksTheTutorialKeyOnlyIfItIsAbsent) {
  store.SetInt("Tutorial", 7);
  Start();
  Stock(1);
  Sell();
  Seconds(3.1);
  EXPECT_EQ(store.GetInt("Tutorial"), 7);
}

}  // namespace
}  // namespace dulcora
