// Customers: where they start, how they walk the loop, and how they react to
// being served or kept waiting at the counter.
#include <gtest/gtest.h>

#include "host/Animator.h"
#include "host/NavAgent.h"
#include "host/ParticleSystem.h"
#include "shop/Buyer.h"
#include "shop/ShopLine.h"
#include "shop/tests/ShopScene.h"

namespace dulcora {
namespace {

class BuyerTest : public ShopScene {
 protected:
  void SetUp() override { Run(ShopFixture("sale")); }
  std::string PathOf(int i) { return "/Shop/Line0/Buyer" + std::to_string(i); }
  Buyer& BuyerAt(int i) { return Get<Buyer>(PathOf(i)); }
  // How many times the unserved (0 to 2) and the served (3 to 5) reactions played.
  std::pair<int, int> Reactions(int i) {
    std::pair<int, int> out;
    for (int k = 0; k < 6; ++k) {
      const int plays = Get<ParticleSystem>(PathOf(i) + "/Emoji" + std::to_string(k)).playCount();
      (k < 3 ? out.first : out.second) += plays;
    }
    return out;
  }
  bool BagShown(int i) { return Shown(PathOf(i) + "/Bag"); }
  void Sell() { Press("/Ui/Sell0"); }
};

TEST_F(BuyerTest, TheLineSendsItsFirstSixCustomersToTheirStartPoints) {
  const int expected[] = {4, 3, 2, 1, 0, 5};
  for (int i = 0; i < 6; ++i) {
    const Buyer& b = BuyerAt(i);
    EXPECT_EQ(b._currentPosition, expected[i]) << i;
    EXPECT_EQ(b._points.size(), 8u);
    const NavAgent& agent = Get<NavAgent>(PathOf(i));
    EXPECT_TRUE(agent.hasDestination);
    EXPECT_EQ(agent.destination, (Vec3{static_cast<float>(expected[i]), 0, 0})) << i;
  }
}

TEST_F(BuyerTest, PastTheLastPointABuyerStartsAgainAtTheFirstWithoutItsBag) {
  Buyer& b = BuyerAt(5);
  At(PathOf(5) + "/Bag").SetActive(true);
  b.NextStep();
  b.NextStep();
  EXPECT_EQ(b._currentPosition, 7);
  EXPECT_TRUE(BagShown(5));
  b.NextStep();
  EXPECT_EQ(b._currentPosition, 0);
  EXPECT_FALSE(BagShown(5));
  EXPECT_EQ(Get<NavAgent>(PathOf(5)).destination, (Vec3{0, 0, 0}));
}

TEST_F(BuyerTest, ACustomerServedSoonShowsOnlyTheServedReaction) {
  Stock(5);
  Seconds(1);
  Sell();
  EXPECT_TRUE(BuyerAt(0)._isEmpty);
  EXPECT_TRUE(BagShown(0));
  EXPECT_EQ(Reactions(0), (std::pair{0, 1}));
  // "pick" a second after the sale began.
  Get<Animator>(PathOf(0)).TakeFiredTriggers();
  Seconds(0.95);
  EXPECT_TRUE(Get<Animator>(PathOf(0)).TakeFiredTriggers().empty());
  Seconds(0.1);
  EXPECT_EQ(Get<Animator>(PathOf(0)).TakeFiredTriggers(), std::vector<std::string>{"pick"});
  Seconds(2);
  EXPECT_EQ(Reactions(0), (std::pair{0, 1}));
  // The others were never at the counter when a sale began.
  for (int i = 1; i < 6; ++i) {
    EXPECT_FALSE(BuyerAt(i)._isEmpty) << i;
    EXPECT_EQ(Reactions(i), (std::pair{0, 0})) << i;
    EXPECT_FALSE(BagShown(i)) << i;
  }
}

TEST_F(BuyerTest, ACustomerLeftWaitingComplainsOnceAfterOneAndAHalfSeconds) {
  Seconds(1.45);
  EXPECT_EQ(Reactions(0), (std::pair{0, 0}));
  Seconds(0.1);
  EXPECT_EQ(Reactions(0), (std::pair{1, 0}));
  // Served late, it is served all the same.
  Stock(1);
  Sell();
  EXPECT_EQ(Reactions(0), (std::pair{1, 1}));
  // The next customer reaches the counter with the completed sale and waits.
  Seconds(3.1);
  EXPECT_EQ(BuyerAt(1)._currentPosition, 4);
  Seconds(1.6);
  EXPECT_EQ(Reactions(1), (std::pair{1, 0}));
}

TEST_F(BuyerTest, ServingAwayFromTheCounterChangesNothing) {
  for (int i = 1; i < 6; ++i) {
    BuyerAt(i).UseAnimation(1.0f);
    EXPECT_FALSE(BuyerAt(i)._isEmpty);
    EXPECT_FALSE(BagShown(i));
  }
  Seconds(2);
  for (int i = 1; i < 6; ++i) {
    EXPECT_EQ(Reactions(i).second, 0);
    EXPECT_TRUE(Get<Animator>(PathOf(i)).TakeFiredTriggers().empty());
  }
}

TEST_F(BuyerTest, TheWalkParameterFollowsTheAgentsMovement) {
  // Buyer 0 starts at x = -2 and walks at 2 a second to the counter at x = 4.
  Animator& animator = Get<Animator>(PathOf(0));
  const NavAgent& agent = Get<NavAgent>(PathOf(0));
  for (int frame = 0; frame < 240; ++frame) {
    host->Step();
    const bool moving = agent.velocity().Length() > 0.0f;
    ASSERT_EQ(animator.GetBool("walk"), moving) << frame;
    ASSERT_EQ(BuyerAt(0)._walk, moving) << frame;
    if (frame == 60) {
      EXPECT_TRUE(moving);
    }
  }
  EXPECT_FALSE(animator.GetBool("walk"));
  EXPECT_EQ(At(PathOf(0)).position(), (Vec3{4, 0, 0}));
  // A faster agent after a seller level up arrives sooner.
  BuyerAt(0).UpdateAgentSpeed(3.5f);
  EXPECT_EQ(agent.speed, 3.5f);
}

}  // namespace
}  // namespace dulcora
