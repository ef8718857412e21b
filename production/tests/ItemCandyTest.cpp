#include "production/ItemCandy.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/Animator.h"
#include "host/ParticleSystem.h"
#include "host/Text.h"
#include "production/Cutter.h"
#include "production/FactoryLineSeller.h"
#include "production/ItemTranslate.h"
#include "production/ItemsCreator.h"
#include "production/Manipulator.h"
#include "production/ManipulatorEarn.h"
#include "production/tests/ProductionScene.h"

namespace dulcora {
namespace {

// Stepped products with the cutter and the gripper, on a line tapped by hand
// (line 1) and on one with a manager (line 3).
class ItemCandyTest : public ProductionScene {
 protected:
  ItemsCreator& machine(const std::string& line) { return Get<ItemsCreator>(line + "/Machine"); }
  FactoryLineSeller& storage(const std::string& line) {
    return Get<FactoryLineSeller>(line + "/Storage");
  }
  std::vector<float> Rates(const std::string& cutter) {
    std::vector<float> out;
    for (const Ref<ParticleSystem>& p : Get<Cutter>(cutter).candyEmmision)
      out.push_back(p->emissionRate);
    return out;
  }
  bool Cutting(const std::string& cutter) { return Get<Animator>(cutter).GetBool("cut"); }
  // Runs frames until the product stands still (stopped at a point) or is gone.
  void UntilStill(const ObjectRef& product) {
    Vec3 last{-99, -99, -99};
    for (int i = 0; i < 600 && product; ++i) {
      Frames(2);
      if (!product) return;
      if (product->position() == last) return;
      last = product->position();
    }
  }
};

TEST_F(ItemCandyTest, EachTapMovesTheProductOnePointThroughTheCutterToTheGripper) {
  RunFixture("manual-stepped");
  Tap("/Line1/Machine");
  ASSERT_EQ(Products().size(), 1u);
  machine("/Line1")._timerCakeDone = 99;  // later taps only move it on
  ItemTranslate& candy = *Products()[0];
  const ObjectRef product(&candy.gameObject());
  ItemCandy& look = *product->GetComponent<ItemCandy>();
  Frames(1);  // the copy's scene start shows its first stage
  EXPECT_TRUE(look._cakeStages[0]->activeSelf());
  EXPECT_FALSE(look._cakeStages[1]->activeSelf());

  // Stops at point 1 and stays there.
  UntilStill(product);
  EXPECT_NEAR(product->position().x, 0.8f, 0.06f);
  EXPECT_EQ(candy._pointCounter, 1);
  EXPECT_TRUE(candy.isActive);
  EXPECT_EQ(candy.speed, 0.0f);
  EXPECT_FALSE(Cutting("/Line1/Cutter"));

  // The next tap: through the cutter, which cuts from the front's entry to
  // the back's, to point 2.
  Frames(30);
  Tap("/Line1/Machine");
  EXPECT_TRUE(FramesUntil([&] { return Cutting("/Line1/Cutter"); }, 120));
  for (float rate : Rates("/Line1/Cutter")) EXPECT_TRUE(rate == 5.0f || rate == 6.0f) << rate;
  EXPECT_TRUE(FramesUntil([&] { return !Cutting("/Line1/Cutter"); }, 120));
  EXPECT_EQ(Rates("/Line1/Cutter"), (std::vector<float>{0.0f, 0.0f}));
  UntilStill(product);
  EXPECT_NEAR(product->position().x, 1.8f, 0.06f);
  EXPECT_EQ(candy._pointCounter, 2);
  EXPECT_FALSE(look._cakeStages[1]->activeSelf());

  // The last tap: past the stage marker to the gripper at point 3.
  Fired("/Line1/Gripper");
  Fired("/Line1/Gripper/SecondArm");
  Frames(30);
  Tap("/Line1/Machine");
  ASSERT_TRUE(FramesUntil([&] { return !product; }, 120));
  EXPECT_TRUE(Products().empty());
  EXPECT_TRUE(machine("/Line1").ItemTranslateList.empty());
  // The front entered the gripper first and was ignored: one grip.
  EXPECT_EQ(Fired("/Line1/Gripper"), std::vector<std::string>{"in"});
  EXPECT_EQ(Get<Animator>("/Line1/Gripper").currentState(), "grip");

  // Mid-animation the second arm starts, then the units arrive: the machine's
  // quantity at that moment.
  EXPECT_TRUE(FramesUntil([&] { return !Fired("/Line1/Gripper/SecondArm").empty(); }, 30));
  EXPECT_EQ(storage("/Line1").StorageLines(), 0);
  ManipulatorEarn& earn = Get<ManipulatorEarn>("/Line1/Gripper");
  EXPECT_EQ(earn._earnProductQuantyty, 3);
  EXPECT_TRUE(FramesUntil([&] { return storage("/Line1").StorageLines() > 0; }, 30));
  EXPECT_EQ(storage("/Line1").StorageLines(), 3);
  EXPECT_EQ(store.GetInt("storageLines1"), 3);
  ASSERT_TRUE(earn._clone);
  EXPECT_EQ(earn._clone->position(), (Vec3{3.0f - 0.7f, 0, 0}));
  EXPECT_EQ(earn._clone->Child("Label")->GetComponent<Text>()->text, "3");
  const ObjectRef label = earn._clone;
  Frames(59);
  EXPECT_TRUE(label);
  Frames(2);
  EXPECT_FALSE(label);
}

TEST_F(ItemCandyTest, TheArmDeliversTheQuantityOfTheMomentNotOfTheCreation) {
  store.SetInt("1_itemLevel", 9);
  RunFixture("manual-stepped");
  Tap("/Line1/Machine");
  machine("/Line1")._timerCakeDone = 99;
  for (int tap = 0; tap < 2; ++tap) {
    Frames(100);
    Tap("/Line1/Machine");
  }
  ASSERT_TRUE(
      FramesUntil([&] { return Get<Animator>("/Line1/Gripper").currentState() == "grip"; }));
  machine("/Line1").UpdateSpeed();  // level 10 while the arm moves: 6 units
  ASSERT_TRUE(FramesUntil([&] { return storage("/Line1").StorageLines() > 0; }, 60));
  EXPECT_EQ(storage("/Line1").StorageLines(), 6);
}

TEST_F(ItemCandyTest, TheCuttersRateIsFiveOrSixAndNothingElse) {
  RunFixture("manual-stepped");
  Cutter& cutter = Get<Cutter>("/Line1/Cutter");
  std::set<float> seen;
  for (int i = 0; i < 200; ++i) {
    cutter.CandyStages(true);
    const std::vector<float> rates = Rates("/Line1/Cutter");
    EXPECT_EQ(rates[0], rates[1]);  // one draw for all effects
    seen.insert(rates[0]);
  }
  EXPECT_EQ(seen, (std::set<float>{5.0f, 6.0f}));
  cutter.CandyStages(false);
  EXPECT_EQ(Rates("/Line1/Cutter"), (std::vector<float>{0.0f, 0.0f}));
  EXPECT_FALSE(Cutting("/Line1/Cutter"));
}

TEST_F(ItemCandyTest, OnAnAutomaticLineProductsGoStraightOnAndStopForGoodAtTheGripper) {
  store.SetInt("3_lineAutomaticCreator", 1);
  store.SetFloat("3_animationSpeed", 1.5f);
  RunFixture("automatic-stepped");
  Frames(2);
  ASSERT_EQ(Products().size(), 1u);
  const ObjectRef first(&Products()[0]->gameObject());
  EXPECT_EQ(Products()[0]->speed, 0.005f);
  bool cut = false;
  ASSERT_TRUE(FramesUntil(
      [&] {
        cut = cut || Cutting("/Line3/Cutter");
        return !first;
      },
      600));
  EXPECT_TRUE(cut);
  // The arms play at the line's animation speed; the units follow.
  EXPECT_FLOAT_EQ(Get<Animator>("/Line3/Gripper").speed, 1.5f);
  EXPECT_FLOAT_EQ(Get<Animator>("/Line3/Gripper/SecondArm").speed, 1.5f);
  ASSERT_TRUE(FramesUntil([&] { return storage("/Line3").StorageLines() > 0; }, 60));
  EXPECT_EQ(storage("/Line3").StorageLines(), 4);
}

TEST_F(ItemCandyTest, AGripperWithoutAMachinePlaysButLeavesTheProductWhereItStopped) {
  store.SetInt("3_lineAutomaticCreator", 1);
  RunFixture("automatic-stepped");
  Get<Manipulator>("/Line3/Gripper")._itemsCreator = nullptr;
  Frames(2);
  const ObjectRef first(&Products()[0]->gameObject());
  ItemTranslate& candy = *Products()[0];
  ASSERT_TRUE(FramesUntil([&] { return candy._pointCounter >= 4; }, 600));
  EXPECT_EQ(candy.speed, 0.0f);
  EXPECT_EQ(Fired("/Line3/Gripper"), std::vector<std::string>{"in"});
  EXPECT_FLOAT_EQ(Get<Animator>("/Line3/Gripper").speed, 1.0f);  // no machine to take it from
  const Vec3 stoppedAt = first->position();
  Frames(300);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->position(), stoppedAt);
  EXPECT_NEAR(stoppedAt.x, 1.8f, 0.01f);
}

}  // namespace
}  // namespace dulcora
