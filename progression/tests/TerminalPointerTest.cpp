// The pointer arrow turns toward its target as the main camera sees it and
// goes for good once it has to turn past 60 degrees.
#include "progression/TerminalPointer.h"

#include <string>

#include <gtest/gtest.h>

#include "progression/tests/ProgressionScene.h"

namespace dulcora {
namespace {

class TerminalPointerTest : public ProgressionScene {
 protected:
  TerminalPointer& pointer() { return Get<TerminalPointer>("/Pointer"); }
  // The camera looks along +z from 10 in front of the targets' plane; the
  // pointer sits in the middle of the screen.
  void Aim(Vec3 target) {
    At("/Target").SetPosition(target);
    host->Step();
  }
};

TEST_F(TerminalPointerTest, TheArrowGoesForGoodOnceItTurnsPastSixtyDegrees) {
  struct Case {
    Vec3 target;
    float angle;
    bool dismissed;
  };
  const Case cases[] = {
      {{5, 0, 0}, 0, false},                                 // right
      {{0, -5, 0}, -90, false},                              // below
      {{5, 5, 0}, 45, false},   {{5, 8.66f, 0}, 60, false},  // at the limit, not past it
      {{0, 5, 0}, 90, true},                                 // straight above
      {{2, 5, 0}, 68.2f, true}, {{-5, 0, 0}, 180, true},  // left: the long way round is past 60 too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    store = MemoryStore();
    RunFixture("hud");
    pointer().ArrowActivator(true);
    Aim(c.target);
    EXPECT_NEAR(At("/Pointer").localEulerAngles().z, c.angle, 0.1f);
    EXPECT_EQ(store.HasKey("Arrow_Pointer"), c.dismissed);
    EXPECT_EQ(Shown("/Pointer/Arrow"), !c.dismissed);
    // Once dismissed the arrow stays away, in this run and the next.
    pointer().ArrowActivator(true);
    EXPECT_EQ(Shown("/Pointer/Arrow"), !c.dismissed);
    Restart();
    pointer().ArrowActivator(true);
    EXPECT_EQ(Shown("/Pointer/Arrow"), !c.dismissed);
  }
}

// The camera swinging past the target before the money reached 5000 (the
// tutorial moves it over the shop) must leave the arrow its chance.
TEST_F(TerminalPointerTest, AHiddenArrowIsNotDismissedAndShowsWhenTheMoneyComes) {
  RunFixture("hud");
  Aim({0, 5, 0});
  Aim({-5, 0, 0});
  EXPECT_FALSE(store.HasKey("Arrow_Pointer"));
  Aim({5, 0, 0});
  Get<Wallet>("/Wallet").SetMoney(6000);
  host->Step();
  EXPECT_TRUE(Shown("/Pointer/Arrow"));
  // Shown, it goes for good as before once it turns past 60 degrees.
  Aim({0, 5, 0});
  EXPECT_EQ(store.GetInt("Arrow_Pointer"), 1);
  EXPECT_FALSE(Shown("/Pointer/Arrow"));
}

TEST_F(TerminalPointerTest, ItFollowsTheCameraAndCanBeHiddenAgain) {
  RunFixture("hud");
  pointer().ArrowActivator(true);
  // The camera moving left puts the target further right.
  At("/MainCamera").SetPosition({-5, 0, -10});
  Aim({5, 1, 0});
  EXPECT_NEAR(At("/Pointer").localEulerAngles().z, 5.71f, 0.2f);
  pointer().ArrowActivator(false);
  EXPECT_FALSE(Shown("/Pointer/Arrow"));
  EXPECT_FALSE(store.HasKey("Arrow_Pointer"));
}

}  // namespace
}  // namespace dulcora
