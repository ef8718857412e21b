// Experience, level-ups and their rewards, the ad level-up's cooldown, the
// money label and the menu windows, on the HUD fixture.
#include "progression/GameUI.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/FormatMoneys.h"
#include "core/PlayerData.h"
#include "host/Image.h"
#include "platform/Store.h"
#include "progression/tests/ProgressionScene.h"

namespace dulcora {
namespace {

class GameUITest : public ProgressionScene {
 protected:
  GameUI& hud() { return Get<GameUI>("/Hud"); }
  int Level() { return Get<PlayerData>("/Player").GetLevel(); }
  bool LevelUpOffered() {
    return Shown("/Hud/LevelUp") && Shown("/Hud/LevelUpGlow") && Shown("/Hud/Badge") &&
           !Shown("/Hud/Collecting");
  }
  bool Collecting() {
    return !Shown("/Hud/LevelUp") && !Shown("/Hud/LevelUpGlow") && !Shown("/Hud/Badge") &&
           Shown("/Hud/Collecting");
  }
  bool AdOffered() { return Shown("/Hud/AdOffer") && !Shown("/Hud/Countdown"); }
  std::string Countdown() { return TextOf("/Hud/Countdown/Timer"); }
  // A game saved at that level with that much money.
  void StartAt(int level, double money = 0) {
    store.SetInt("_level", level);
    store.SetString("_money", std::to_string(static_cast<long long>(money)));
    RunFixture("hud");
  }
};

TEST_F(GameUITest, ANewGameShowsTheFirstLevelAndOffersTheAdLevelUp) {
  RunFixture("hud");
  EXPECT_EQ(hud()._currLevelExp, 0);
  EXPECT_EQ(hud()._nextLevelExp, 150);
  EXPECT_EQ(TextOf("/Hud/Level"), "Level 1");
  EXPECT_EQ(TextOf("/Hud/BusinessWrapper/Level"), "Level 1");
  EXPECT_EQ(TextOf("/Hud/FreeMoneyWrapper/Get"), "GET 1.5K");
  EXPECT_EQ(TextOf("/Hud/Money"), "0");
  EXPECT_EQ(Get<Image>("/Hud/Progress").fillAmount, 0.0f);
  EXPECT_TRUE(Collecting());
  EXPECT_TRUE(AdOffered());
  EXPECT_FALSE(hud().isActiveTimer);
  // The reward message already names what the first level-up will pay.
  EXPECT_EQ(TextOf("/Hud/AllRewardPopup/Message"),
            "You have received <color=#00FFB5>100</color>");
  // A fresh game shows the tutorial; the screen stays on.
  EXPECT_TRUE(Shown("/Hud/TutorialPanel"));
  EXPECT_TRUE(host->keepScreenAwake());
  bool started = false;
  for (const auto& e : Events()) started = started || e["name"] == "GameStart";
  EXPECT_TRUE(started);

  // After the first sale the tutorial panel is left as the scene has it.
  store.SetInt("Tutorial", 1);
  Restart();
  EXPECT_FALSE(Shown("/Hud/TutorialPanel"));
}

TEST_F(GameUITest, TheLevelUpResetsExperienceAndPaysTheLevelLeftAfterADelay) {
  RunFixture("hud");
  wallet().SetMoney(100);
  EXPECT_TRUE(Collecting());
  wallet().SetMoney(60);
  EXPECT_EQ(hud()._currLevelExp, 160);
  EXPECT_TRUE(LevelUpOffered());
  EXPECT_EQ(store.GetString("_currLevelExp"), "160");
  EXPECT_FLOAT_EQ(Get<Image>("/Hud/Progress").fillAmount, 1.0f);
  // Experience is not capped, and spending never takes any away.
  wallet().SetMoney(20);
  wallet().SetMoney(-150);
  EXPECT_EQ(hud()._currLevelExp, 180);
  Fired("/Hud/AllRewardPopup");

  Press("/Hud/LevelUp");
  EXPECT_EQ(Level(), 1);
  EXPECT_EQ(hud()._currLevelExp, 0);
  EXPECT_EQ(store.GetString("_currLevelExp"), "0");
  EXPECT_EQ(hud()._nextLevelExp, 300);
  EXPECT_TRUE(Collecting());
  EXPECT_EQ(Fired("/Hud/AllRewardPopup"), std::vector<std::string>{"show"});
  EXPECT_EQ(Refused("/Hud/LevelUp"), "button is not shown");
  // The caption follows with the reward's experience, 1.2 seconds later.
  EXPECT_EQ(TextOf("/Hud/Level"), "Level 1");
  Seconds(1.15);
  EXPECT_EQ(Money(), 30);
  Seconds(0.1);
  EXPECT_EQ(Money(), 130);
  EXPECT_EQ(hud()._currLevelExp, 100);
  EXPECT_EQ(TextOf("/Hud/Level"), "Level 2");
  EXPECT_EQ(TextOf("/Hud/FreeMoneyWrapper/Get"), "GET 1.9K");  // 1950
  EXPECT_FLOAT_EQ(Get<Image>("/Hud/Progress").fillAmount, 100.0f / 300.0f);
  // Three seconds on the message names the next level-up's reward.
  EXPECT_EQ(TextOf("/Hud/AllRewardPopup/Message"),
            "You have received <color=#00FFB5>100</color>");
  Seconds(3.0);
  EXPECT_EQ(TextOf("/Hud/AllRewardPopup/Message"),
            "You have received <color=#00FFB5>250</color>");

  // Saved experience that already reaches the requirement offers the
  // level-up only at the next income.
  wallet().SetMoney(250);
  Restart();
  EXPECT_EQ(hud()._currLevelExp, 350);
  EXPECT_TRUE(Collecting());
  wallet().SetMoney(1);
  EXPECT_TRUE(LevelUpOffered());
}

TEST_F(GameUITest, PastTheEndOfTheRewardTableTheLastEntryIsPaidAndNamed) {
  StartAt(5);
  EXPECT_EQ(TextOf("/Hud/AllRewardPopup/Message"),
            "You have received <color=#00FFB5>1K</color>");
  wallet().SetMoney(150 * 32);
  Press("/Hud/LevelUp");
  Seconds(1.3);
  EXPECT_EQ(Money(), 150 * 32 + 1000);
}

TEST_F(GameUITest, LevelsFiveAndNineCarryASpecialRewardClaimedOnce) {
  struct Case {
    int levelBefore;
    double moneyBefore;  // with the income that completes the level
    double lowest, highest;
  };
  const Case cases[] = {
      {3, 0, 4300, 4300},    // tops the wallet up to 5500
      {3, 5800, 500, 1499},  // rich enough: a small random gift
      {7, 0, 25000, 25000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.levelBefore);
    store = MemoryStore();
    StartAt(c.levelBefore, c.moneyBefore);
    const double requirement = hud()._nextLevelExp;
    wallet().SetMoney(requirement);
    Fired("/Hud/RewardPopup");
    Press("/Hud/LevelUp");
    EXPECT_EQ(Fired("/Hud/RewardPopup"), std::vector<std::string>{"show"});
    const double reward = hud()._levelRewardMoneyTemp;
    EXPECT_GE(reward, c.lowest);
    EXPECT_LE(reward, c.highest);
    EXPECT_EQ(reward, static_cast<double>(static_cast<long long>(reward)));
    EXPECT_EQ(TextOf("/Hud/RewardPopup/Amount"), FormatMoneys::FormatMoney(reward, *culture));
    const double before = Money();
    Press("/Hud/RewardPopup/Claim");
    EXPECT_EQ(Money(), before + reward);
    EXPECT_EQ(Fired("/Hud/RewardPopup"), std::vector<std::string>{"hide"});
    // The claim control is still there while the popup closes: a second
    // press pays nothing more.
    Press("/Hud/RewardPopup/Claim");
    EXPECT_EQ(Money(), before + reward);
  }
}

TEST_F(GameUITest, TheAdLevelUpKeepsExperienceAndGrantsNoReward) {
  for (const int levelBefore : {0, 3, 7}) {
    SCOPED_TRACE(levelBefore);
    store = MemoryStore();
    StartAt(levelBefore);
    wallet().SetMoney(40);
    const double requirement = hud()._nextLevelExp;
    Fired("/Hud/RewardPopup");
    Fired("/Hud/AllRewardPopup");
    hud().LevelUpAdsButton();
    EXPECT_EQ(Level(), levelBefore + 1);
    EXPECT_EQ(hud()._currLevelExp, 40);
    EXPECT_EQ(hud()._nextLevelExp, requirement);
    EXPECT_EQ(hud()._levelRewardMoneyTemp, 0);
    EXPECT_TRUE(Fired("/Hud/RewardPopup").empty());
    EXPECT_TRUE(Fired("/Hud/AllRewardPopup").empty());
    Seconds(1.5);
    EXPECT_EQ(Money(), 40);
    EXPECT_EQ(TextOf("/Hud/Level"), "Level " + std::to_string(levelBefore + 2));
  }
  // The message names what the next ordinary level-up (from level 8) pays.
  EXPECT_EQ(TextOf("/Hud/AllRewardPopup/Message"),
            "You have received <color=#00FFB5>1K</color>");
}

TEST_F(GameUITest, TheAdCooldownCountsDownAndSurvivesARestart) {
  RunFixture("hud");
  hud().LevelUpAdsButton();
  EXPECT_FALSE(Shown("/Hud/AdOffer"));
  EXPECT_TRUE(Shown("/Hud/Countdown"));
  EXPECT_EQ(store.GetString("LastWatchDate"), "12/23/2026 10:00:00 AM");
  host->Step();
  EXPECT_EQ(Countdown(), "04:59:59");

  // Two hours closed: about three hours left.
  Away(7200);
  EXPECT_NEAR(hud()._levelUpTimer, 18000 - 7200, 1);
  EXPECT_FALSE(Shown("/Hud/AdOffer"));
  host->Step();
  EXPECT_EQ(Countdown(), "02:59:59");

  // Its end offers the ad level-up again.
  Away(10799);
  EXPECT_TRUE(hud().isActiveTimer);
  Seconds(1.5);
  EXPECT_FALSE(hud().isActiveTimer);
  EXPECT_EQ(hud()._levelUpTimer, 0);
  EXPECT_TRUE(AdOffered());
  Away(1);
  EXPECT_TRUE(AdOffered());

  // A date far in the future runs a countdown too long for an int of seconds.
  store.SetString("LastWatchDate", "12/31/9999 11:59:59 PM");
  Restart();
  host->Step();
  EXPECT_TRUE(hud().isActiveTimer);
  EXPECT_FALSE(AdOffered());
  EXPECT_EQ(Countdown().substr(0, 9), "69890080:");
}

TEST_F(GameUITest, TheCooldownIsReadFromTheSavedDateInAnyCulture) {
  struct Case {
    std::string lastWatch;  // as some culture wrote it
    float left;             // seconds of cooldown at the start, 0 for none
  };
  // The clock stands at 23 December 2026, 10:00:00.
  const Case cases[] = {
      {"12/23/2026 9:00:00 AM", 14400},   // en-US
      {"23.12.2026 09:00:00", 14400},     // de-DE
      {"23.12.2026 9:00:00", 14400},      // ru-RU
      {"12/23/2026 11:00:00 AM", 21600},  // in the future: longer than the cooldown
      {"12/23/2026 5:00:00 AM", 0},       // five hours ago: over
      {"yesterday", 0},                   // unreadable: no cooldown
  };
  for (const std::string cultureName : {"en-US", "de-DE", "ru-RU"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(cultureName + " " + c.lastWatch);
      store = MemoryStore();
      store.SetString("LastWatchDate", c.lastWatch);
      Log();
      RunFixture("hud", cultureName);
      EXPECT_FLOAT_EQ(hud()._levelUpTimer, c.left);
      EXPECT_EQ(hud().isActiveTimer, c.left > 0);
      EXPECT_EQ(AdOffered(), c.left == 0);
      const std::vector<std::string> lines = Log();
      const bool logged = std::find(lines.begin(), lines.end(),
                                    "unreadable LastWatchDate text \"yesterday\"") != lines.end();
      EXPECT_EQ(logged, c.lastWatch == "yesterday");
    }
  }
}

TEST_F(GameUITest, TheMoneyLabelShowsZeroAtOrBelowNothingAndWakesTheArrowFrom5000) {
  RunFixture("hud");
  const struct {
    double credit;
    std::string label;
    bool arrow;
  } steps[] = {{1500, "1.5K", false}, {-1500, "0", false},
               {-10, "0", false},     {5009, "5K", false},  // 4999
               {1, "5K", true},       {-1000, "4K", true}};
  for (const auto& s : steps) {
    wallet().SetMoney(s.credit);
    EXPECT_EQ(TextOf("/Hud/Money"), s.label) << Money();
    EXPECT_EQ(Shown("/Pointer/Arrow"), s.arrow) << Money();
  }
  // The money text at scene start.
  Restart();
  EXPECT_EQ(TextOf("/Hud/Money"), "4K");
}

TEST_F(GameUITest, TheThreeMenuWindowsShareOneOpenFlag) {
  RunFixture("hud");
  Press("/Hud/ShopButton");
  EXPECT_TRUE(Shown("/Hud/ShopWindow"));
  // The flag is now open, so the next button closes its (closed) window.
  Press("/Hud/FreeMoneyButton");
  EXPECT_FALSE(Shown("/Hud/FreeMoneyWrapper"));
  EXPECT_TRUE(Shown("/Hud/ShopWindow"));
  Press("/Hud/BusinessButton");
  EXPECT_TRUE(Shown("/Hud/BusinessWrapper"));
  Press("/Hud/ShopButton");
  EXPECT_FALSE(Shown("/Hud/ShopWindow"));
  EXPECT_FALSE(hud()._isOpen);
}

TEST_F(GameUITest, TheUpgradeWindowsBorrowTheButtonPictures) {
  RunFixture("hud");
  EXPECT_EQ(hud().ButtonsStage(true), "button_green");
  EXPECT_EQ(hud().ButtonsStage(false), "button_grey");
}

TEST_F(GameUITest, ASceneLoadSetsTheGameSpeedBackToNormal) {
  RunFixture("hud");
  host->SetTimeScale(1.6f);
  Reload();
  EXPECT_EQ(host->timeScale(), 1.0f);
}

}  // namespace
}  // namespace dulcora
