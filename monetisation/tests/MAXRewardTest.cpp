// The ad rewards: every reward id through the promotional video and its
// close button, the countdown, what replaces or clears a pending reward, and
// the rewarded-ad service kept loaded with its retry delays.
#include "monetisation/MAXReward.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/FormatMoneys.h"
#include "host/OpTable.h"
#include "host/SoundSource.h"
#include "host/VideoPlayer.h"
#include "monetisation/tests/RewardScene.h"
#include "progression/OfflineEarning.h"

namespace dulcora {
namespace {

using Rows = std::vector<std::vector<std::string>>;
using Lines = std::vector<std::string>;

const std::vector<std::string> kClick{"ClickAdsWatch", "click_ads"};

class MAXRewardTest : public RewardScene {
 protected:
  bool Muted(const std::string& camera) { return Get<SoundSource>(camera).mute; }
  bool VideoPlaying() { return Get<VideoPlayer>("/Ads/Overlay/Video").isPlaying(); }
  // A fresh device with the ad service up and one ad loaded.
  void RunWithAdLoaded() {
    RunFixture();
    AdsInitialized();
    AdLoaded();
    ads.TakeCalls();
    Log();
  }
};

TEST_F(MAXRewardTest, EveryRewardIdGrantsItsRewardWhenTheVideoIsClosed) {
  struct Case {
    int id;
    const char* placement;
    const char* key;  // the saved value that the unpaid operation raises to 1
  };
  const Case cases[] = {
      {0, "get_car_upgrade", "car_level0"},
      {1, "get_seller_upgrade", "_levelSeller0"},
      {2, "get_hireSeller_manager", "_sellingManager0"},
      {3, "get_hireFactory_manager", "_lineAutomatic0"},
      {4, "get_factory_upgrade", "0_itemLevel"},
      {5, "get_mainStorage_upgrade", "_levelMainStorage0"},
      {6, "get_expand_shop", "expandShopLevel"},
      {8, "get_Level_UP", "_level"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.placement);
    store = MemoryStore();
    RunFixture();
    Events();
    const std::string control = "/Ui/Reward" + std::to_string(c.id);
    Press(control);
    EXPECT_EQ(RecorderEvents(), Rows{kClick});
    EXPECT_EQ(Reward()._idRewardButton, c.id);
    UntilCloseShown();
    // The end of the countdown grants nothing by itself.
    EXPECT_EQ(store.GetInt(c.key), 0);
    Press("/Ads/Overlay/Close");
    EXPECT_EQ(store.GetInt(c.key), 1);
    EXPECT_EQ(RecorderEvents(), (Rows{{"VideoAdsWatch", c.placement, "watched"}}));
    EXPECT_EQ(Money(), 0);  // unpaid
    EXPECT_EQ(Reward()._idRewardButton, -1);
  }
  // The level-up paid by an ad starts its cooldown.
  EXPECT_TRUE(store.HasKey("LastWatchDate"));
}

TEST_F(MAXRewardTest, FreeMoneyGrowsByTheSinglePrecisionFactorPerLevel) {
  const float growth = 1.3f;
  const double levels[] = {0, 1, 2, 30};
  for (const double level : levels) {
    SCOPED_TRACE(level);
    store = MemoryStore();
    store.SetInt("_level", static_cast<int>(level));
    RunFixture();
    Events();
    const double expected = std::pow(static_cast<double>(growth), level) * 1500.0;
    Watch("/Ui/Reward9");
    EXPECT_EQ(Money(), expected);
    EXPECT_EQ(RecorderEvents(), (Rows{kClick, {"VideoAdsWatch", "get_free_money", "watched"}}));
    // What the HUD offers is what the reward pays.
    EXPECT_EQ(TextOf("/Hud/FreeMoney"), "GET " + FormatMoneys::FormatMoney(expected, *culture));
  }
  // The base is the float 1.3, a little under 1.3.
  store = MemoryStore();
  store.SetInt("_level", 2);
  RunFixture();
  Watch("/Ui/Reward9");
  EXPECT_EQ(Money(), 1.2999999523162842 * 1.2999999523162842 * 1500.0);
  EXPECT_LT(Money(), 2535.0);
}

TEST_F(MAXRewardTest, DoubledOfflineEarningsAreCollectedAndTheOfflineWindowClosed) {
  store.SetInt("TutorialDone", 1);
  store.SetInt("_sellingManager0", 1);
  store.SetInt("_lineAutomatic0", 1);
  RunFixture();
  host->Quit();
  clock.Advance(5400);  // ninety sales of 15 while away
  Restart();
  ASSERT_EQ(Get<OfflineEarning>("/Offline")._offlineMoneyEarn, 1350);
  Seconds(3.1);
  Press("/Offline/Button");
  ASSERT_TRUE(Shown("/Offline/Window"));
  Watch("/Offline/Window/Double");
  EXPECT_EQ(Money(), 2700);
  EXPECT_EQ(Get<OfflineEarning>("/Offline")._offlineMoneyEarn, 0);
  EXPECT_FALSE(Shown("/Offline/Window"));
  EXPECT_FALSE(Shown("/Offline/Button"));
}

TEST_F(MAXRewardTest, TheCountdownRunsFifteenSecondsAndTheCloseButtonFollowsItBelowZero) {
  RunFixture();
  EXPECT_FALSE(Shown("/Ads/Overlay"));
  Press("/Ui/Reward9");
  EXPECT_TRUE(Shown("/Ads/Overlay"));
  EXPECT_TRUE(VideoPlaying());
  EXPECT_TRUE(Muted("/MainCamera"));
  EXPECT_FALSE(Muted("/MapCamera"));  // not the main camera's sound
  EXPECT_TRUE(Reward()._isMyAdsPlay);

  Lines labels;
  int frames = 0;
  while (Reward()._myAdsTimer >= 0.0f && frames < 1200) {
    host->Step();
    ++frames;
    const std::string label = TextOf("/Ads/Overlay/Timer");
    if (labels.empty() || labels.back() != label) labels.push_back(label);
    EXPECT_FALSE(Shown("/Ads/Overlay/Close")) << frames;
  }
  Lines expected;
  for (int s = 15; s >= 0; --s) expected.push_back(std::to_string(s) + "s");
  EXPECT_EQ(labels, expected);
  // Fifteen seconds at 60 frames a second, give or take the float's rounding.
  EXPECT_NEAR(frames, 900, 2);

  // The timer is below 0 now, but the panel waits for the next frame.
  EXPECT_FALSE(Shown("/Ads/Overlay/Thanks"));
  EXPECT_NE(Refused("/Ads/Overlay/Close"), "");
  EXPECT_EQ(Money(), 0);
  host->Step();
  EXPECT_TRUE(Shown("/Ads/Overlay/Thanks"));
  EXPECT_TRUE(Shown("/Ads/Overlay/Close"));
  EXPECT_FALSE(Reward()._isMyAdsPlay);
  EXPECT_EQ(TextOf("/Ads/Overlay/Timer"), "0s");
  // The video and the silence last until the player closes.
  Seconds(5);
  EXPECT_TRUE(VideoPlaying());
  EXPECT_TRUE(Muted("/MainCamera"));
  EXPECT_EQ(Money(), 0);

  Press("/Ads/Overlay/Close");
  EXPECT_EQ(Money(), 1500);
  EXPECT_FALSE(VideoPlaying());
  EXPECT_FALSE(Muted("/MainCamera"));
  EXPECT_FALSE(Shown("/Ads/Overlay"));
  EXPECT_FALSE(Shown("/Ads/Overlay/Thanks"));
  EXPECT_FALSE(Shown("/Ads/Overlay/Close"));
}

TEST_F(MAXRewardTest, ANewRequestReplacesThePendingRewardAndStartsTheCountdownOver) {
  RunFixture();
  Events();
  Press("/Ui/Reward9");
  Seconds(5);
  Press("/Ui/Reward6");
  EXPECT_EQ(Reward()._idRewardButton, 6);
  EXPECT_EQ(Reward()._myAdsTimer, 15.0f);
  EXPECT_GE(UntilCloseShown(), 899);

  // Once more while the thank-you panel is up: the close button goes until
  // the new countdown has run.
  Press("/Ui/Reward5");
  EXPECT_FALSE(Shown("/Ads/Overlay/Close"));
  EXPECT_FALSE(Shown("/Ads/Overlay/Thanks"));
  EXPECT_GE(UntilCloseShown(), 899);
  Press("/Ads/Overlay/Close");

  EXPECT_EQ(store.GetInt("_levelMainStorage0"), 1);
  EXPECT_EQ(store.GetInt("expandShopLevel"), 0);
  EXPECT_EQ(Money(), 0);
  EXPECT_EQ(
      RecorderEvents(),
      (Rows{kClick, kClick, kClick, {"VideoAdsWatch", "get_mainStorage_upgrade", "watched"}}));
}

TEST_F(MAXRewardTest, AnIdOutsideTheTableGrantsAndRecordsNothing) {
  RunFixture();
  Events();
  // The control of id 10, and -1 (nothing pending) run by the driver.
  Watch("/Ui/RewardNone");
  EXPECT_TRUE(OpTable::Call(Reward(), "AdsGetReward", {-1}).ok());
  UntilCloseShown();
  Press("/Ads/Overlay/Close");
  // A second close with nothing pending.
  EXPECT_TRUE(OpTable::Call(Reward(), "CloseMyAds", {}).ok());
  EXPECT_EQ(RecorderEvents(), (Rows{kClick, kClick}));
  EXPECT_EQ(Money(), 0);
  EXPECT_EQ(Reward()._idRewardButton, -1);
  EXPECT_FALSE(Muted("/MainCamera"));
}

TEST_F(MAXRewardTest, TheLinkOpensTheStorePageOfTheSetting) {
  RunFixture();
  Press("/Ui/Reward9");
  Press("/Ads/Overlay/Link");
  EXPECT_EQ(urls.TakeNew(), Lines{kStorePage});
  // Watching goes on.
  EXPECT_TRUE(Reward()._isMyAdsPlay);
}

TEST_F(MAXRewardTest, TheServiceStartsWithTheSettingsAndKeepsOneAdLoaded) {
  RunFixture();
  EXPECT_EQ(Reward().rewardedAdUnitId, kAdUnit);
  EXPECT_EQ(ads.TakeCalls(), (Lines{"SetSdkKey <len 86>", "Initialize"}));
  Log();
  AdsInitialized();
  EXPECT_EQ(Log(), Lines{MAXReward::kInitializedLine});
  EXPECT_EQ(ads.TakeCalls(),
            (Lines{"Subscribe Loaded", "Subscribe LoadFailed", "Subscribe Displayed",
                   "Subscribe Clicked", "Subscribe RevenuePaid", "Subscribe Hidden",
                   "Subscribe FailedToDisplay", std::string("LoadRewardedAd ") + kAdUnit}));
  AdLoaded();
  EXPECT_TRUE(ads.IsRewardedAdReady(kAdUnit));
  EXPECT_EQ(Reward().retryAttempt, 0);
  // The key reaches only the service.
  for (const std::string& line : log.Lines()) EXPECT_EQ(line.find(kSdkKey), std::string::npos);
  for (const auto& e : analytics.TakeNew())
    EXPECT_EQ(AnalyticsSink::ToJson(e).dump().find(kSdkKey), std::string::npos);
}

TEST_F(MAXRewardTest, FailedLoadsRetryAfterDoublingDelaysUpToAMinuteAndASuccessResetsThem) {
  RunFixture();
  AdsInitialized();
  ads.TakeCalls();
  const double delays[] = {2, 4, 8, 16, 32, 64, 64, 64};
  for (int failure = 1; failure <= 8; ++failure) {
    SCOPED_TRACE(failure);
    AdLoadFailed();
    EXPECT_EQ(Reward().retryAttempt, failure);
    const double delay = delays[failure - 1];
    Seconds(delay - 0.1);
    EXPECT_EQ(Loads(), 0);
    Seconds(0.2);
    EXPECT_EQ(Loads(), 1);
  }
  AdLoaded();
  EXPECT_EQ(Reward().retryAttempt, 0);
  // The ad is used, the next load fails: the delays start from 2 again.
  AdHidden();
  EXPECT_EQ(Loads(), 1);
  AdLoadFailed();
  EXPECT_EQ(Reward().retryAttempt, 1);
  Seconds(1.9);
  EXPECT_EQ(Loads(), 0);
  Seconds(0.2);
  EXPECT_EQ(Loads(), 1);
}

TEST_F(MAXRewardTest, AHiddenOrUndisplayedAdLoadsAgainAndHiddenClearsThePendingReward) {
  RunWithAdLoaded();
  AdFailedToDisplay();
  EXPECT_EQ(Loads(), 1);
  AdLoaded();
  Events();

  Press("/Ui/Reward9");
  Seconds(4);
  AdHidden();  // the service's own ad closed meanwhile
  EXPECT_EQ(Loads(), 1);
  EXPECT_EQ(Reward()._idRewardButton, -1);
  // The video itself runs on, but closing it grants nothing.
  EXPECT_TRUE(Reward()._isMyAdsPlay);
  UntilCloseShown();
  Press("/Ads/Overlay/Close");
  EXPECT_EQ(Money(), 0);
  EXPECT_EQ(RecorderEvents(), Rows{kClick});
  // Nothing the service reports stops the next reward.
  Watch("/Ui/Reward9");
  EXPECT_EQ(Money(), 1500);
}

TEST_F(MAXRewardTest, ADisabledObjectStopsListeningUntilItIsEnabledAgain) {
  RunWithAdLoaded();
  AdHidden();
  EXPECT_EQ(Loads(), 1);
  Reward().SetEnabled(false);
  const Lines calls = ads.TakeCalls();
  ASSERT_EQ(calls.size(), 7u);
  for (const std::string& call : calls) EXPECT_EQ(call.rfind("Unsubscribe ", 0), 0u) << call;

  AdLoadFailed();
  Seconds(3);
  EXPECT_EQ(Reward().retryAttempt, 0);
  EXPECT_EQ(Loads(), 0);

  // Enabled again it listens once more and asks for the ad it may have missed.
  Reward().SetEnabled(true);
  EXPECT_EQ(Loads(), 1);
  AdLoadFailed();
  EXPECT_EQ(Reward().retryAttempt, 1);
  Seconds(2.1);
  EXPECT_EQ(Loads(), 1);
}

TEST_F(MAXRewardTest, AfterASceneLoadOnlyTheNewObjectListensAndTheRunsRecorderHearsIt) {
  RunFixture();
  // The answer to the first object's start comes after the load replaced it.
  Reload();
  EXPECT_EQ(ads.TakeCalls(),
            (Lines{"SetSdkKey <len 86>", "Initialize", "SetSdkKey <len 86>", "Initialize"}));
  Log();
  AdsInitialized();
  EXPECT_EQ(Log(), Lines{MAXReward::kInitializedLine});
  const Lines calls = ads.TakeCalls();
  EXPECT_EQ(calls.size(), 8u);  // seven subscriptions and one load
  AdLoadFailed();
  Seconds(2.1);
  EXPECT_EQ(Loads(), 1);

  // The scene's own recorder removed itself; the run's recorder takes the events.
  Events();
  Watch("/Ui/Reward9");
  EXPECT_EQ(Money(), 1500);
  EXPECT_EQ(RecorderEvents(), (Rows{kClick, {"VideoAdsWatch", "get_free_money", "watched"}}));
}

}  // namespace
}  // namespace dulcora
