/*
 * Runs a fake rewarded-ad network and compares the events it delivers with the expected lines of
 * text. One group of tests lets Tick bring outcomes after set latencies, with rates and queued
 * random floats choosing between success and failure. The other group uses a network where time
 * alone brings nothing and Script calls choose the outcome. In both fixtures a log subscribes
 * before the test body starts, and taking its lines empties it, so a check sees just what arrived
 * since the last take. The final tests cover subscriptions, resetting and the record of calls.
 */
#include "services/SimulatedAdNetwork.h"

#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace dulcora {
namespace {

constexpr const char* kUnit = "0123456789abcdef";

// Hands out the floats it is given, then 0.
class QueuedRandom final : public Random {
 public:
  // Fill this before the draws a test wants to steer. Values are used up from the front, so one
  // left over goes to the next draw, even if that draw is for another purpose.
  std::deque<float> floats;
  int Range(int minInclusive, int) override { return minInclusive; }
  // The bounds are ignored, so a queued value reaches the caller unchanged.
  float RangeFloat(float, float) override {
    if (floats.empty()) return 0.0f;
    const float next = floats.front();
    floats.pop_front();
    return next;
  }
};

// The log hears just the events listed here. A new event has to be added, or tests that expect
// silence will not notice it.
const RewardedAdEvent kAllEvents[] = {
    RewardedAdEvent::Loaded,          RewardedAdEvent::LoadFailed,  RewardedAdEvent::Displayed,
    RewardedAdEvent::Clicked,         RewardedAdEvent::RevenuePaid, RewardedAdEvent::Hidden,
    RewardedAdEvent::FailedToDisplay,
};

// Hears every event as "Event unit" (plus " code" for errors).
struct AdEventLog {
  std::vector<std::string> heard;
  void Attach(RewardedAds& ads) {
    for (const RewardedAdEvent event : kAllEvents) {
      // The handler keeps a pointer to this log, so the log must stay at the same address while
      // the network can still deliver. The token is dropped because the log stays subscribed for
      // the whole test.
      ads.Subscribe(event, [this](RewardedAdEvent e, const std::string& unit, const AdInfo& info,
                                  const AdError& error) {
        std::string line = std::string(SimulatedAdNetwork::EventLabel(e)) + " " + unit;
        if (error.code != 0) line += " " + std::to_string(error.code);
        // Checked here for every event heard, so the tests need not compare the two names of the
        // unit themselves.
        EXPECT_EQ(info.adUnitId, unit);
        heard.push_back(line);
      });
    }
  }
  // Leaves an empty list behind, so a second call with no event in between returns nothing.
  std::vector<std::string> Take() { return std::exchange(heard, {}); }
};

using Lines = std::vector<std::string>;

class SimulatedAdsTest : public ::testing::Test {
 protected:
  // The members already exist when this body runs, and subscribing here means that no event caused
  // by a test is missed.
  SimulatedAdsTest() { recorder.Attach(ads); }
  // Ticks by exactly the latency, so the network is initialised on return and initCallbacks has
  // gone up by one.
  void InitializeNow() {
    ads.Initialize([this] { ++initCallbacks; });
    ads.Tick(config.initLatencySeconds);
  }

  // The network below is built from random and config. Members are initialised in the order they
  // are declared, so both must stay above it.
  QueuedRandom random;
  // A draw under 0.5 fills a load, and a draw under 0.25 makes a show fail. Tests pick their
  // floats on either side of these two rates.
  SimulatedAdNetwork::Config config{.initLatencySeconds = 1.0,
                                    .loadLatencySeconds = 2.0,
                                    .fillRate = 0.5,
                                    .displayFailureRate = 0.25};
  SimulatedAdNetwork ads = SimulatedAdNetwork::Simulated(config, random);
  AdEventLog recorder;
  int initCallbacks = 0;
};

// The ticks of 0.6 and 0.4 add up to the latency of 1.0, so the callback is due on the second one
// and not before.
TEST_F(SimulatedAdsTest, InitialisesAfterItsLatencyOnATickNeverInsideTheCall) {
  ads.Initialize([this] { ++initCallbacks; });
  EXPECT_EQ(initCallbacks, 0);
  EXPECT_FALSE(ads.IsInitialized());
  ads.Tick(0.6);
  EXPECT_EQ(initCallbacks, 0);
  ads.Tick(0.4);
  EXPECT_EQ(initCallbacks, 1);
  EXPECT_TRUE(ads.IsInitialized());
  // The callback runs once per Initialize call, however much time passes later.
  ads.Tick(5.0);
  EXPECT_EQ(initCallbacks, 1);
  // A late caller still hears of it, but only on the next Tick.
  ads.Initialize([this] { ++initCallbacks; });
  EXPECT_EQ(initCallbacks, 1);
  // No time passes here, which shows that a late caller does not wait for the latency again.
  ads.Tick(0.0);
  EXPECT_EQ(initCallbacks, 2);
}

// The two loads take one float each, in order: 0.4 is under the rate of 0.5 and fills, 0.6 is not
// and fails. The first load is checked at 1.9 seconds and again when the full 2.0 have passed.
TEST_F(SimulatedAdsTest, LoadsFillOrFailByTheRateAfterTheLatency) {
  InitializeNow();
  random.floats = {0.4f, 0.6f};  // below the fill rate fills, above does not
  ads.LoadRewardedAd(kUnit);
  ads.Tick(1.9);
  EXPECT_TRUE(recorder.Take().empty());
  ads.Tick(0.1);
  EXPECT_EQ(recorder.Take(), Lines{std::string("Loaded ") + kUnit});
  EXPECT_TRUE(ads.IsRewardedAdReady(kUnit));
  // Readiness is kept per unit, so a loaded ad for one says nothing about another.
  EXPECT_FALSE(ads.IsRewardedAdReady("other"));

  ads.LoadRewardedAd("other");
  ads.Tick(2.0);
  EXPECT_EQ(recorder.Take(),
            Lines{"LoadFailed other " + std::to_string(SimulatedAdNetwork::kErrorNoFill)});
}

TEST_F(SimulatedAdsTest, LoadBeforeInitialisationFailsOnTheNextTick) {
  ads.LoadRewardedAd(kUnit);
  EXPECT_TRUE(recorder.Take().empty());
  // This failure does not wait for the load latency, but it still arrives from Tick and not from
  // inside LoadRewardedAd.
  ads.Tick(0.0);
  EXPECT_EQ(recorder.Take(), Lines{std::string("LoadFailed ") + kUnit + " " +
                                   std::to_string(SimulatedAdNetwork::kErrorNotInitialized)});
}

TEST_F(SimulatedAdsTest, ShowingRunsFromDisplayedToTheClientsClose) {
  InitializeNow();
  // The load uses the first float and the show the second, so 0.9 is compared with the display
  // failure rate of 0.25.
  random.floats = {0.0f, 0.9f};  // fills; then no display failure
  ads.LoadRewardedAd(kUnit);
  ads.Tick(2.0);
  recorder.Take();

  ads.ShowRewardedAd(kUnit);
  EXPECT_TRUE(recorder.Take().empty());
  ads.Tick(0.0);
  EXPECT_EQ(recorder.Take(), Lines{std::string("Displayed ") + kUnit});
  // The ad is used up as soon as it is displayed, so another show needs another load.
  EXPECT_FALSE(ads.IsRewardedAdReady(kUnit));
  ads.Tick(60.0);  // stays showing however long
  EXPECT_TRUE(recorder.Take().empty());

  std::string reason;
  // Closing delivers its events during the call, with no Tick needed, and the revenue comes before
  // Hidden.
  ASSERT_TRUE(ads.FinishShowing(true, reason));
  EXPECT_EQ(recorder.Take(),
            (Lines{std::string("RevenuePaid ") + kUnit, std::string("Hidden ") + kUnit}));
  // The first call ended the showing, so this one is refused and explains itself through reason.
  EXPECT_FALSE(ads.FinishShowing(false, reason));
  EXPECT_EQ(reason, "no ad is showing");
}

TEST_F(SimulatedAdsTest, ShowFailsWhenNotReadyOrByTheFailureRate) {
  InitializeNow();
  // Nothing was loaded, so this cannot succeed, yet the failure is still held back until the next
  // Tick.
  ads.ShowRewardedAd(kUnit);
  EXPECT_TRUE(recorder.Take().empty());
  ads.Tick(0.0);
  EXPECT_EQ(recorder.Take(), Lines{std::string("FailedToDisplay ") + kUnit + " " +
                                   std::to_string(SimulatedAdNetwork::kErrorAdNotReady)});

  random.floats = {0.0f, 0.1f};  // fills; then fails to display
  ads.LoadRewardedAd(kUnit);
  ads.Tick(2.0);
  recorder.Take();
  ads.ShowRewardedAd(kUnit);
  ads.Tick(0.0);
  EXPECT_EQ(recorder.Take(), Lines{std::string("FailedToDisplay ") + kUnit + " " +
                                   std::to_string(SimulatedAdNetwork::kErrorDisplayFailed)});
  EXPECT_FALSE(ads.IsRewardedAdReady(kUnit));  // used up
}

TEST_F(SimulatedAdsTest, AReloadAskedForByAHandlerWaitsForItsOwnLatency) {
  // The game reloads on every failure; that must not loop within one Tick.
  config.fillRate = 0.0;
  // Built after the fill rate becomes 0. The empty queue hands out 0, and even that is not under a
  // rate of 0, so no load fills.
  SimulatedAdNetwork empty = SimulatedAdNetwork::Simulated(config, random);
  empty.Initialize({});
  empty.Tick(1.0);
  int failures = 0;
  empty.Subscribe(RewardedAdEvent::LoadFailed,
                  [&](RewardedAdEvent, const std::string& unit, const AdInfo&, const AdError&) {
                    ++failures;
                    empty.LoadRewardedAd(unit);
                  });
  empty.LoadRewardedAd(kUnit);
  // The first failure comes here, and its handler asks for a new load. That load needs 2.0 seconds
  // of its own, so the first tick of 1.0 below brings nothing and the second brings failure number
  // two.
  empty.Tick(2.0);
  EXPECT_EQ(failures, 1);
  empty.Tick(1.0);
  EXPECT_EQ(failures, 1);
  empty.Tick(1.0);
  EXPECT_EQ(failures, 2);
}

class ScriptedAdsTest : public ::testing::Test {
 protected:
  ScriptedAdsTest() { recorder.Attach(ads); }
  SimulatedAdNetwork ads = SimulatedAdNetwork::Scripted();
  AdEventLog recorder;
  // Filled by a Script call that is refused, to say why.
  std::string reason;
};

TEST_F(ScriptedAdsTest, NothingHappensByItself) {
  int initCallbacks = 0;
  ads.Initialize([&] { ++initCallbacks; });
  ads.LoadRewardedAd(kUnit);
  // A thousand seconds pass in total, far beyond any latency used above, and the requests stay
  // pending.
  for (int i = 0; i < 100; ++i) ads.Tick(10.0);
  EXPECT_EQ(initCallbacks, 0);
  EXPECT_FALSE(ads.IsInitialized());
  EXPECT_TRUE(recorder.Take().empty());

  ASSERT_TRUE(ads.ScriptInitialized(reason)) << reason;
  EXPECT_EQ(initCallbacks, 1);
  // The load was asked for before initialisation but is still waiting, so it can succeed now. The
  // simulated mode would have failed it on the next Tick.
  ASSERT_TRUE(ads.ScriptLoaded(reason)) << reason;
  EXPECT_EQ(recorder.Take(), Lines{std::string("Loaded ") + kUnit});
  EXPECT_TRUE(ads.IsRewardedAdReady(kUnit));
}

TEST_F(ScriptedAdsTest, RefusesOutcomesThatMakeNoSense) {
  using Step = bool (SimulatedAdNetwork::*)(std::string&);
  struct Case {
    const char* name;
    // A pointer to a member function lets one table drive all the Script methods, since they share
    // a signature.
    Step step;
    const char* expectedReason;
  };
  const Case cases[] = {
      {"initialised without Initialize", &SimulatedAdNetwork::ScriptInitialized,
       "Initialize was never called"},
      {"loaded with no load", &SimulatedAdNetwork::ScriptLoaded, "no load is pending"},
      {"load failed with no load", &SimulatedAdNetwork::ScriptLoadFailed, "no load is pending"},
      {"failed to display with no ad", &SimulatedAdNetwork::ScriptFailedToDisplay,
       "no ad is ready to fail"},
      {"hidden with no ad", &SimulatedAdNetwork::ScriptHidden, "no ad is showing or ready"},
  };
  for (const Case& c : cases) {
    // Cleared so that the reason left by the previous case cannot satisfy this one.
    reason.clear();
    EXPECT_FALSE((ads.*c.step)(reason)) << c.name;
    EXPECT_EQ(reason, c.expectedReason) << c.name;
  }
  EXPECT_TRUE(recorder.Take().empty());

  ads.Initialize({});
  ASSERT_TRUE(ads.ScriptInitialized(reason));
  EXPECT_FALSE(ads.ScriptInitialized(reason));
  EXPECT_EQ(reason, "the SDK is already initialised");
}

TEST_F(ScriptedAdsTest, ALoadBeforeInitialisationCanOnlyFail) {
  ads.LoadRewardedAd(kUnit);
  // A refused outcome leaves the request pending, which is why the failure below still finds it.
  // That failure then uses it up, and a second one is refused.
  EXPECT_FALSE(ads.ScriptLoaded(reason));
  ASSERT_TRUE(ads.ScriptLoadFailed(reason)) << reason;
  EXPECT_EQ(recorder.Take(), Lines{std::string("LoadFailed ") + kUnit + " " +
                                   std::to_string(SimulatedAdNetwork::kErrorNoFill)});
  EXPECT_FALSE(ads.ScriptLoadFailed(reason));
}

TEST_F(ScriptedAdsTest, OutcomesGoToTheOldestRequest) {
  ads.Initialize({});
  ads.ScriptInitialized(reason);
  ads.LoadRewardedAd("first");
  ads.LoadRewardedAd("second");
  ASSERT_TRUE(ads.ScriptLoadFailed(reason));
  ASSERT_TRUE(ads.ScriptLoaded(reason));
  // The failure takes "first" off the queue, which leaves "second" as the oldest for the load. The
  // 204 is the value of kErrorNoFill.
  EXPECT_EQ(recorder.Take(), (Lines{"LoadFailed first 204", "Loaded second"}));
}

TEST_F(ScriptedAdsTest, HiddenClosesTheShowingAdOrShowsAndClosesAReadyOne) {
  ads.Initialize({});
  ads.ScriptInitialized(reason);
  ads.LoadRewardedAd(kUnit);
  ads.ScriptLoaded(reason);
  recorder.Take();

  // The game never shows the network's ad, yet the network may report one closed.
  ASSERT_TRUE(ads.ScriptHidden(reason)) << reason;
  const std::string u = kUnit;
  EXPECT_EQ(recorder.Take(), (Lines{"Displayed " + u, "RevenuePaid " + u, "Hidden " + u}));

  ads.LoadRewardedAd(kUnit);
  ads.ScriptLoaded(reason);
  ads.ShowRewardedAd(kUnit);
  // Drops the Loaded event. Displayed is not in the log yet, because a show queues it.
  recorder.Take();
  EXPECT_FALSE(ads.ScriptFailedToDisplay(reason));  // already on screen
  ASSERT_TRUE(ads.ScriptHidden(reason));
  // The Displayed queued by the show comes first, then the close.
  EXPECT_EQ(recorder.Take(), (Lines{"Displayed " + u, "RevenuePaid " + u, "Hidden " + u}));

  ads.LoadRewardedAd(kUnit);
  ads.ScriptLoaded(reason);
  recorder.Take();
  // Works on an ad that is ready but not shown, and uses it up.
  ASSERT_TRUE(ads.ScriptFailedToDisplay(reason));
  EXPECT_EQ(recorder.Take(), Lines{"FailedToDisplay " + u + " " +
                                   std::to_string(SimulatedAdNetwork::kErrorDisplayFailed)});
  EXPECT_FALSE(ads.IsRewardedAdReady(kUnit));
}

TEST(SimulatedAdNetworkSubscriptions, TokensAndUnsubscribingDuringDelivery) {
  SimulatedAdNetwork ads = SimulatedAdNetwork::Scripted();
  std::vector<std::string> heard;
  // Declared ahead of the first handler, which captures it by reference and reads the token when
  // an event arrives, after it has been assigned below.
  int second = 0;
  const int first = ads.Subscribe(RewardedAdEvent::Loaded, [&](RewardedAdEvent, const std::string&,
                                                               const AdInfo&, const AdError&) {
    heard.emplace_back("first");
    ads.Unsubscribe(second);  // the later handler must not hear this event
  });
  second =
      ads.Subscribe(RewardedAdEvent::Loaded, [&](RewardedAdEvent, const std::string&, const AdInfo&,
                                                 const AdError&) { heard.emplace_back("second"); });
  const int third = ads.Subscribe(RewardedAdEvent::Loaded, [&](RewardedAdEvent, const std::string&,
                                                               const AdInfo&, const AdError&) {
    heard.emplace_back("third");
    // The handler refers to the variable it helps to initialise. That works because it runs only
    // later, once Subscribe has returned the token.
    ads.Unsubscribe(third);  // itself
  });
  EXPECT_NE(first, second);
  EXPECT_NE(second, third);
  EXPECT_NE(first, third);
  ads.Unsubscribe(12345);  // unknown: harmless

  std::string reason;
  ads.Initialize({});
  ads.ScriptInitialized(reason);
  ads.LoadRewardedAd(kUnit);
  ads.ScriptLoaded(reason);
  // Removing "second" in the middle of a delivery skips it at once, without making "third" miss
  // its turn.
  EXPECT_EQ(heard, (Lines{"first", "third"}));

  heard.clear();
  ads.LoadRewardedAd("b");
  ads.ScriptLoaded(reason);
  // The first handler unsubscribes "second" again here, so a token that is already gone must be
  // accepted too.
  EXPECT_EQ(heard, Lines{"first"});
}

TEST(SimulatedAdNetworkReset, ANewRunHearsNothingMeantForTheOldOne) {
  QueuedRandom random;
  SimulatedAdNetwork ads = SimulatedAdNetwork::Simulated({.initLatencySeconds = 1.0}, random);
  int oldRunHeard = 0;
  ads.Subscribe(RewardedAdEvent::LoadFailed, [&](RewardedAdEvent, const std::string&, const AdInfo&,
                                                 const AdError&) { ++oldRunHeard; });
  ads.Initialize([&] { ++oldRunHeard; });
  ads.LoadRewardedAd(kUnit);  // a failure is queued for the next Tick
  ads.Reset();
  // Long enough for both the queued failure and the initialisation latency of 1.0, so silence
  // shows that Reset dropped them.
  ads.Tick(5.0);
  EXPECT_EQ(oldRunHeard, 0);
  EXPECT_FALSE(ads.IsInitialized());
}

TEST(SimulatedAdNetworkCalls, LogsTheCallsButNeverTheKey) {
  SimulatedAdNetwork ads = SimulatedAdNetwork::Scripted();
  // The log shows the length, 86, in place of the text.
  const std::string key(86, 'k');
  ads.SetSdkKey(key);
  ads.Initialize({});
  ads.LoadRewardedAd(kUnit);
  // Hands over the recorded calls and empties the record, as the second take below confirms.
  const Lines calls = ads.TakeCalls();
  EXPECT_EQ(calls,
            (Lines{"SetSdkKey <len 86>", "Initialize", std::string("LoadRewardedAd ") + kUnit}));
  EXPECT_TRUE(ads.TakeCalls().empty());
}

}  // namespace
}  // namespace dulcora
