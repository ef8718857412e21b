/*
 * Pins down how a production machine creates products, prices its upgrades and keeps its progress,
 * by running whole fixture scenes and reading the components afterwards. A typical test puts saved
 * values in the store, runs a fixture, taps or steps frames, and then compares the machine with
 * its templates, product copies, label and store. The order matters: a machine picks up its saved
 * values as the scene starts, so the keys must be set before RunFixture. Restart begins a new run
 * that still sees the store, which separates saved state from state that lasts only for the run.
 */
#include "production/ItemsCreator.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Wallet.h"
#include "host/ParticleSystem.h"
#include "host/Text.h"
#include "production/FactoryLineSeller.h"
#include "production/ItemTranslate.h"
#include "production/tests/ProductionScene.h"
#include "progression/Tutorial.h"
#include "upgrades/UpgradeItems.h"

namespace dulcora {
namespace {

// Finds the machine by its path under a line. References belong to the current run, so the tests
// call this again after Restart or Run instead of keeping the old one.
class ItemsCreatorTest : public ProductionScene {
 protected:
  ItemsCreator& machine(const std::string& line = "/Line0") {
    return Get<ItemsCreator>(line + "/Machine");
  }
};

// One row of expectations. savedLevel counts from 0 while the label counts from 1, so saved level
// 9 reads "Lvl<br>10".
struct Figures {
  const char* fixture;
  const char* line;
  int savedLevel;
  double cost;
  int qty;
  const char* label;
};

TEST_F(ItemsCreatorTest, LevelQuantityPriceAndLabelFollowTheSavedLevel) {
  // Quantity is the line's base times ceil((level + 1) / 10). With base 2, level 9 gives ceil(1.0)
  // = 1 and 2 units, level 10 gives ceil(1.1) = 2 and 4 units, and level 25 gives ceil(2.6) = 3
  // and 6 units.
  const Figures cases[] = {
      // Line 0 grows by 1.2 a level, every other line by 1.17; units step up every ten levels.
      {"manual-staged", "/Line0", 0, 10.0, 2, "Lvl<br>1"},
      {"manual-staged", "/Line0", 1, 10.0 * 1.2, 2, "Lvl<br>2"},
      {"manual-staged", "/Line0", 9, 10.0 * std::pow(1.2, 9), 2, "Lvl<br>10"},
      {"manual-staged", "/Line0", 10, 10.0 * std::pow(1.2, 10), 4, "Lvl<br>11"},
      {"manual-staged", "/Line0", 25, 10.0 * std::pow(1.2, 25), 6, "Lvl<br>26"},
      {"manual-stepped", "/Line1", 0, 10000.0, 3, "Lvl<br>1"},
      {"manual-stepped", "/Line1", 1, 11700.0, 3, "Lvl<br>2"},
      {"automatic-staged", "/Line2", 0, 25000.0, 5, "Lvl<br>1"},
      {"automatic-stepped", "/Line3", 2, 100000.0 * 1.17 * 1.17, 4, "Lvl<br>3"},
  };
  for (const Figures& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " level " + std::to_string(c.savedLevel));
    // Each row needs an empty store: level 0 is expressed by the absence of the key, so a level
    // left by an earlier row would spoil it.
    store = MemoryStore();
    // Takes the digit after "/Line", so "/Line2" gives 2 and the key "2_itemLevel". This works for
    // single-digit lines only.
    const int id = c.line[5] - '0';
    if (c.savedLevel > 0) store.SetInt(std::to_string(id) + "_itemLevel", c.savedLevel);
    RunFixture(c.fixture);
    ItemsCreator& m = machine(c.line);
    EXPECT_EQ(m._itemLevel, c.savedLevel);
    EXPECT_DOUBLE_EQ(m.CostUpgrade(), c.cost);
    EXPECT_EQ(m.QtyProduction(), c.qty);
    EXPECT_EQ(Get<Text>(std::string(c.line) + "/Machine/Level").text, c.label);
  }
}

TEST_F(ItemsCreatorTest, AFreshMachineStartsFromItsSceneValues) {
  RunFixture("manual-staged");
  const ItemsCreator& m = machine();
  EXPECT_FLOAT_EQ(m._cakeSpeed, 0.05f);
  EXPECT_FLOAT_EQ(m.CreateTimer(), 4.0f);
  EXPECT_FLOAT_EQ(m._animationSpeed, 1.0f);
  EXPECT_EQ(m.LineAutomatic(), 0);
  // Compares addresses, so the machine must hold the scene's own wallet and not merely an equal
  // one.
  EXPECT_EQ(m._wallet.get(), &Get<Wallet>("/Wallet"));
  EXPECT_EQ(m._tutorial.get(), &Get<Tutorial>("/Tutorial"));
  // The templates carry the line's figures for the copies to come.
  for (const char* cake : {"/Templates/Cake0", "/Templates/Cake1"}) {
    const ItemTranslate& t = Get<ItemTranslate>(cake);
    EXPECT_EQ(t.Qty, 2);
    EXPECT_FLOAT_EQ(t.speed, 0.05f);
    EXPECT_EQ(t.PointsPosition, m._points);
    EXPECT_EQ(t._ItemsCreator.get(), &m);
    EXPECT_EQ(t._LineManager.get(), &Get<FactoryLineSeller>("/Line0/Storage"));
    EXPECT_EQ(t._upgradeItems.get(), m._upgradeItems.get());
  }
  // Nothing of it was saved by just starting.
  EXPECT_FALSE(store.HasKey("0_cakeSpeed"));
  // Level 0 is therefore a default and not a saved value; the key appears with the first level
  // change.
  EXPECT_FALSE(store.HasKey("0_itemLevel"));
}

TEST_F(ItemsCreatorTest, TheFirstLineAdoptsThePlacedProductsAndOtherLinesDoNot) {
  RunFixture("manual-staged");
  ItemTranslate& placed = Get<ItemTranslate>("/Line0/Cake");
  ASSERT_EQ(machine().ItemTranslateList.size(), 1u);
  EXPECT_EQ(machine().ItemTranslateList[0].get(), &placed);
  EXPECT_EQ(placed._ItemsCreator.get(), &machine());
  EXPECT_EQ(placed.PointsPosition, machine()._points);
  EXPECT_FLOAT_EQ(placed.speed, 0.05f);
  EXPECT_EQ(placed.Qty, 2);
  EXPECT_EQ(placed._LineManager.get(), &Get<FactoryLineSeller>("/Line0/Storage"));
  EXPECT_TRUE(placed.isActive);

  // Only the id text changes and the paths stay the same, so the machine is still found under
  // "/Line0". The empty list shows that adoption depends on the id and not on the object's name or
  // place.
  Run(Replaced(FixtureScene("manual-staged"), R"("_id": 0,)", R"("_id": 1,)"));
  EXPECT_TRUE(machine().ItemTranslateList.empty());
  EXPECT_EQ(Get<ItemTranslate>("/Line0/Cake")._ItemsCreator.get(), nullptr);
}

// A tap does two separate things: it creates a product if the cooldown has run out, and it sends
// on products that wait at a point. The second tap here does only the latter.
TEST_F(ItemsCreatorTest, TapsWithinTheCooldownCreateNothingButStillMoveWaitingProductsOn) {
  RunFixture("manual-stepped");
  ItemsCreator& m = machine("/Line1");
  Tap("/Line1/Machine");
  ASSERT_EQ(Products().size(), 1u);
  ItemTranslate& candy = *Products()[0];
  EXPECT_EQ(m._clone.get(), &candy.gameObject());
  EXPECT_EQ(candy.gameObject().position(), (Vec3{0, 0, 0}));  // the last path entry
  EXPECT_EQ(candy._pointCounter, 1);
  EXPECT_FALSE(candy.isActive);
  EXPECT_FLOAT_EQ(m._timerCakeDone, 3.0f);

  Frames(60);  // one second: the product has stopped at point 1
  EXPECT_TRUE(candy.isActive);
  Tap("/Line1/Machine");
  EXPECT_EQ(Products().size(), 1u);
  // The counter going from 1 to 2 and isActive turning false together mean the product is under
  // way to its next point.
  EXPECT_EQ(candy._pointCounter, 2);
  EXPECT_FALSE(candy.isActive);
  // Both taps count here, although the second created nothing: the click effect and the platform's
  // trigger do not depend on the cooldown.
  EXPECT_EQ(Get<ParticleSystem>("/Line1/Machine/Click").playCount(), 2);
  EXPECT_EQ(Fired("/Line1/Platform"), (std::vector<std::string>{"tap", "tap"}));

  // Once the three seconds are over the next tap creates again.
  Frames(125);
  // 60 + 125 = 185 frames have passed since the first tap, just over the 180 that three seconds
  // take at 60 frames a second.
  Tap("/Line1/Machine");
  EXPECT_EQ(Products().size(), 2u);
  EXPECT_EQ(m.ItemTranslateList.size(), 2u);
}

TEST_F(ItemsCreatorTest, TheTemplateFollowsTheLevelAndTheLastServesHigherLevels) {
  RunFixture("manual-staged");
  ItemsCreator& m = machine();
  const std::vector<std::pair<int, std::string>> cases = {
      {0, "Cake0#"}, {1, "Cake1#"}, {7, "Cake1#"}};
  for (const auto& [level, prefix] : cases) {
    m._itemLevel = level;
    // Clears the cooldown by hand so that three creations can follow each other without stepping
    // frames.
    m._timerCakeDone = 0;
    m.Click();
    ASSERT_TRUE(m._clone);
    // rfind with position 0 is a starts-with test. The "#" ends the template's name, and whatever
    // follows it in the copy's name is ignored.
    EXPECT_EQ(m._clone->name().rfind(prefix, 0), 0u) << level << " " << m._clone->name();
  }
  EXPECT_EQ(Fired("/Line0/Machine"), (std::vector<std::string>{"create", "create", "create"}));
}

TEST_F(ItemsCreatorTest, AnAutomaticLineIgnoresTapsAndCreatesOnItsTimer) {
  store.SetInt("2_lineAutomaticCreator", 1);
  RunFixture("automatic-staged");
  ItemsCreator& m = machine("/Line2");
  EXPECT_EQ(m.LineAutomatic(), 1);
  // The host accepts the tap, so the missing effect and product below are the machine's own doing
  // and not a tap that failed to arrive.
  ASSERT_EQ(host->Tap(At("/Line2/Machine")), "");
  EXPECT_EQ(Get<ParticleSystem>("/Line2/Machine/Click").playCount(), 0);
  EXPECT_TRUE(Products().empty());

  // The first creation is on the first frame; with 2 s between attempts and
  // the 3 s cooldown, every second attempt creates: one product every 4 s.
  std::vector<std::uint64_t> createdAt;
  GameObject* last = nullptr;
  // 13 seconds are 780 frames. Creations about 242 frames apart fall near frames 1, 243, 485 and
  // 727, and a fifth would come only near 969, hence exactly four.
  for (int frame = 1; frame <= 60 * 13; ++frame) {
    host->Step();
    // A change of _clone marks a creation; starting from null makes the first product count as
    // well.
    if (m._clone.get() != last) {
      last = m._clone.get();
      createdAt.push_back(host->frameCount());
    }
  }
  ASSERT_EQ(createdAt.size(), 4u);
  EXPECT_EQ(createdAt[0], 1u);
  for (std::size_t i = 1; i < createdAt.size(); ++i)
    EXPECT_NEAR(static_cast<double>(createdAt[i] - createdAt[i - 1]), 242.0, 2.0);
}

TEST_F(ItemsCreatorTest, SpeedUpgradesChangeTheSpeedsUpToLevelOneHundredAndSurviveARestart) {
  // Starts two levels below the limit, so the four upgrades cover both sides of it: those from 98
  // and 99 change the speeds, those from 100 and 101 raise only the level.
  store.SetInt("0_itemLevel", 98);
  store.SetFloat("0_cakeSpeed", 0.01f);
  store.SetFloat("0_createTimer", 1.0f);
  store.SetFloat("0_animationSpeed", 4.0f);
  RunFixture("manual-staged");
  ItemsCreator& m = machine();
  EXPECT_FLOAT_EQ(m._cakeSpeed, 0.01f);

  struct Step {
    int levelAfter;
    float cakeSpeed, createTimer, animationSpeed;
  };
  float speed = 0.01f, timer = 1.0f, animation = 4.0f;
  std::vector<Step> expected;
  for (int from = 98; from <= 101; ++from) {
    if (from < 100) {
      // The expected values are accumulated in float with the same steps, because the exact
      // comparisons below would fail on values worked out in double or by one multiplication.
      speed += 0.0001f;
      timer -= 0.02f;
      animation += 0.04f;
    }
    expected.push_back({from + 1, speed, timer, animation});
  }
  for (const Step& e : expected) {
    SCOPED_TRACE(e.levelAfter);
    m.UpdateSpeed();
    EXPECT_EQ(m._itemLevel, e.levelAfter);
    EXPECT_EQ(m._cakeSpeed, e.cakeSpeed);  // single precision, exactly
    EXPECT_EQ(m._createTimer, e.createTimer);
    EXPECT_EQ(m._animationSpeed, e.animationSpeed);
    EXPECT_EQ(store.GetFloat("0_cakeSpeed"), e.cakeSpeed);
    EXPECT_EQ(store.GetFloat("0_createTimer"), e.createTimer);
    EXPECT_EQ(store.GetFloat("0_animationSpeed"), e.animationSpeed);
    EXPECT_EQ(store.GetInt("0_itemLevel"), e.levelAfter);
    // Level 99 gives ceil(10.0) = 10 and 20 units; level 100 gives ceil(10.1) = 11 and 22.
    // Quantity and price keep following the level after the speeds have stopped.
    EXPECT_EQ(m.QtyProduction(), 2 * static_cast<int>(std::ceil((e.levelAfter + 1) / 10.0)));
    EXPECT_DOUBLE_EQ(m.CostUpgrade(), 10.0 * std::pow(1.2, e.levelAfter));
    EXPECT_EQ(Get<Text>("/Line0/Machine/Level").text, "Lvl<br>" + std::to_string(e.levelAfter + 1));
    // The templates already carry the new figures.
    EXPECT_EQ(Get<ItemTranslate>("/Templates/Cake0").speed, e.cakeSpeed);
    EXPECT_EQ(Get<ItemTranslate>("/Templates/Cake0").Qty, m.QtyProduction());
  }
  // The effect plays for all four upgrades, including the two that leave the speeds alone.
  EXPECT_EQ(Get<ParticleSystem>("/Line0/Machine/Upgrade").playCount(), 4);

  Restart();
  EXPECT_EQ(machine()._itemLevel, 102);
  EXPECT_EQ(machine()._cakeSpeed, expected.back().cakeSpeed);
  EXPECT_EQ(machine()._createTimer, expected.back().createTimer);
  EXPECT_EQ(machine()._animationSpeed, expected.back().animationSpeed);
  EXPECT_EQ(machine().QtyProduction(), 22);
}

TEST_F(ItemsCreatorTest, AMilestoneLevelChangesTheTemplateAtOnceAndTheFiguresOnlyLater) {
  RunFixture("manual-staged");
  ItemsCreator& m = machine();
  // Raises and saves the level without refreshing label or price, which still show level 0. The
  // next tap already picks the template of level 1.
  m.UpdateItemLevel();
  EXPECT_EQ(m._itemLevel, 1);
  EXPECT_EQ(store.GetInt("0_itemLevel"), 1);
  EXPECT_EQ(Get<Text>("/Line0/Machine/Level").text, "Lvl<br>1");
  EXPECT_DOUBLE_EQ(m.CostUpgrade(), 10.0);
  Tap("/Line0/Machine");
  EXPECT_EQ(m._clone->name().rfind("Cake1#", 0), 0u);

  // Starting again computes the figures from the saved level: 10 * 1.2 = 12.
  Restart();
  EXPECT_EQ(Get<Text>("/Line0/Machine/Level").text, "Lvl<br>2");
  EXPECT_DOUBLE_EQ(machine().CostUpgrade(), 12.0);
}

// The price is derived from the level alone, so the saved 777 must have no influence.
TEST_F(ItemsCreatorTest, TheSavedPriceKeyIsReplacedByTheComputedPrice) {
  store.SetInt("0_costUpgrade", 777);
  store.SetInt("0_itemLevel", 1);
  RunFixture("manual-staged");
  EXPECT_DOUBLE_EQ(machine().CostUpgrade(), 12.0);
}

TEST_F(ItemsCreatorTest, QuantitySaturatesInsteadOfOverflowing) {
  Run(Replaced(FixtureScene("manual-staged"), R"("factoryCoefQty": 2,)",
               R"("factoryCoefQty": 2000000000,)"));
  ItemsCreator& m = machine();
  m._itemLevel = 10;
  // 2000000000 times ceil(11 / 10) = 2 would be 4000000000, beyond the largest 32-bit int, so the
  // result stops at 2147483647.
  EXPECT_EQ(m.QtyUpdate(), 2147483647);
  m._itemLevel = 2147483646;
  m.UpdateItemLevel();
  EXPECT_EQ(m._itemLevel, 2147483646);  // held at the top; level + 1 is still shown
  // UpdateItemLevel leaves the label alone, so this call is what brings it up to date.
  m.QtyUpdate();
  EXPECT_EQ(Get<Text>("/Line0/Machine/Level").text, "Lvl<br>2147483647");
}

TEST_F(ItemsCreatorTest, HiringTheManagerMovesWaitingProductsOnAtTheCurrentSpeed) {
  RunFixture("manual-stepped");
  ItemsCreator& m = machine("/Line1");
  Tap("/Line1/Machine");
  ASSERT_TRUE(FramesUntil([&] { return Products()[0]->isActive; }));
  ItemTranslate& candy = *Products()[0];
  EXPECT_EQ(candy._pointCounter, 1);
  // A waiting product has speed 0, so hiring the manager has to give it a speed as well as let it
  // go.
  EXPECT_FLOAT_EQ(candy.speed, 0.0f);
  // Two upgrades take the speed from 0.05 to 0.0502, which tells the machine's current speed from
  // the one the product was created with.
  m.UpdateSpeed();
  m.UpdateSpeed();

  Get<FactoryLineSeller>("/Line1/Storage").HireManager();
  EXPECT_EQ(m.LineAutomatic(), 1);
  EXPECT_EQ(store.GetInt("1_lineAutomaticCreator"), 1);
  EXPECT_EQ(candy.speed, m._cakeSpeed);
  EXPECT_FLOAT_EQ(candy.speed, 0.0502f);
  // It goes on by itself, through the points that stopped it before, to the gripper.
  EXPECT_TRUE(FramesUntil([&] { return Products().empty(); }, 600));
  // FramesUntil returns without a further step once its condition holds, so the list must be empty
  // by the same frame in which the product disappears.
  EXPECT_TRUE(m.ItemTranslateList.empty());
}

TEST_F(ItemsCreatorTest, TheFirstTapAtTheTutorialsMachineStepAdvancesItOncePerRun) {
  RunFixture("manual-staged");
  Tutorial& tutorial = Get<Tutorial>("/Tutorial");
  Tap("/Line0/Machine");
  EXPECT_TRUE(machine()._isTutorial);
  // The tutorial moves on after its pause, once.
  Frames(6 * 60 + 10);
  EXPECT_EQ(tutorial.TutorialStep(), 3);
  // Back at the machine step, this machine does not advance it again.
  tutorial._steps = 2;
  // Lets the three-second cooldown pass, so that the tap is an ordinary creating one.
  Frames(200);
  Tap("/Line0/Machine");
  EXPECT_EQ(tutorial.TutorialStep(), 2);

  // A new run may advance it again; at another step a tap leaves it alone.
  Restart();
  // Fetched again because the reference above belongs to the run before Restart.
  Get<Tutorial>("/Tutorial")._steps = 4;
  Tap("/Line0/Machine");
  EXPECT_EQ(Get<Tutorial>("/Tutorial").TutorialStep(), 4);
  EXPECT_FALSE(machine()._isTutorial);

  // Once the tutorial is gone the tap works without it.
  host->scene().Destroy(&At("/Tutorial"));
  Frames(200);
  // With no product left, the single one counted after the tap can only be the new one.
  ASSERT_TRUE(Products().empty());
  Tap("/Line0/Machine");
  EXPECT_EQ(Products().size(), 1u);
}

}  // namespace
}  // namespace dulcora
