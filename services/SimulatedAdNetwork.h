#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Random.h"
#include "platform/RewardedAds.h"

namespace dulcora {

// The host's stand-in for the rewarded-ad SDK.
//
// Everything it reports reaches the game on the main thread: what the game's
// own calls cause (a load, a show) is queued and delivered by the next Tick or
// control call, never from inside the game's call, as a real SDK would answer
// asynchronously.
//
// Simulated mode runs by itself on Ticks: initialisation and loads take their
// configured latency, loads fill and shows fail by the given rates. Scripted
// mode has no timers and no chance: the headless driver decides every outcome
// with the Script* calls. In both modes ShowRewardedAd on a ready ad fires
// Displayed and leaves the ad showing until FinishShowing (the client's close)
// or, scripted, ScriptHidden.
class SimulatedAdNetwork final : public RewardedAds {
 public:
  enum class Mode { Simulated, Scripted };

  struct Config {
    double initLatencySeconds = 1.0;
    double loadLatencySeconds = 2.0;
    double fillRate = 1.0;            // chance in 0..1 that a load gets an ad
    double displayFailureRate = 0.0;  // chance in 0..1 that a ready ad fails to show
    double revenuePerImpression = 0.01;
  };

  // The error codes this network reports (its own numbering).
  static constexpr int kErrorNoFill = 204;
  static constexpr int kErrorNotInitialized = -1;
  static constexpr int kErrorAdNotReady = -2;
  static constexpr int kErrorDisplayFailed = -3;
  static constexpr int kErrorAnotherAdShowing = -4;
  static constexpr const char* kNetworkName = "Simulated";

  static SimulatedAdNetwork Simulated(const Config& config, Random& random);
  static SimulatedAdNetwork Scripted();

  Mode GetMode() const { return mode_; }

  // RewardedAds
  void SetSdkKey(const std::string& key) override;
  void Initialize(std::function<void()> onInitialized) override;
  bool IsInitialized() const override { return initState_ == InitState::Done; }
  int Subscribe(RewardedAdEvent event, RewardedAdHandler handler) override;
  void Unsubscribe(int token) override;
  void LoadRewardedAd(const std::string& adUnitId) override;
  bool IsRewardedAdReady(const std::string& adUnitId) const override;
  void ShowRewardedAd(const std::string& adUnitId) override;

  // Once per frame with the frame's real duration: runs the simulated timers
  // (Simulated mode only) and delivers what is queued.
  void Tick(double unscaledSeconds);

  // The client closed the showing ad: RevenuePaid, then Hidden. The interface
  // has no reward event (the game grants on its own video), so `rewarded`
  // only reaches the call log. False when no ad is showing.
  bool FinishShowing(bool rewarded);
  bool FinishShowing(bool rewarded, std::string& reason);
  // Whether an ad is on screen, waiting for the client's close.
  bool IsShowing() const;

  // Scripted outcomes; each delivers what is queued first, then fires at
  // once (this is the driver's call, not the game's). False, with the reason,
  // when the outcome makes no sense in the current state.
  bool ScriptInitialized(std::string& reason);
  bool ScriptLoaded(std::string& reason);      // the oldest pending load fills
  bool ScriptLoadFailed(std::string& reason);  // the oldest pending load gets no fill
  // A ready ad could not be shown; it is used up.
  bool ScriptFailedToDisplay(std::string& reason);
  // The showing ad (else a ready one, which is then shown first: Displayed)
  // was closed: RevenuePaid, then Hidden.
  bool ScriptHidden(std::string& reason);

  // The calls the game made since the last take, e.g. "LoadRewardedAd <unit>".
  // The SDK key is never recorded, only its length.
  std::vector<std::string> TakeCalls();

  // An event's name in the call log ("Subscribe Loaded"), as the enumerator
  // is spelled.
  static const char* EventLabel(RewardedAdEvent event);

  // A new application run: drops every subscription, the pending
  // initialisation callbacks and the undelivered events (their receivers are
  // gone), and the SDK starts over uninitialised with no ads. The call log
  // stays.
  void Reset();

 private:
  enum class InitState { NotStarted, Pending, Done };

  struct Unit {
    std::string id;
    bool loading = false;
    double loadElapsed = 0.0;
    std::uint64_t loadSequence = 0;  // orders pending loads, oldest first
    bool ready = false;
    bool showing = false;
  };
  struct Subscription {
    int token = 0;
    RewardedAdEvent event = RewardedAdEvent::Loaded;
    RewardedAdHandler handler;
  };
  // Either an initialisation callback or an ad event.
  struct Queued {
    std::function<void()> initCallback;
    RewardedAdEvent event = RewardedAdEvent::Loaded;
    std::string adUnitId;
    AdError error;
  };

  SimulatedAdNetwork(Mode mode, const Config& config, Random* random);

  bool Chance(double rate);
  Unit& UnitFor(const std::string& adUnitId);
  const Unit* FindUnit(const std::string& adUnitId) const;
  Unit* OldestPendingLoad();
  Unit* FirstShowing();
  Unit* FirstReady();
  void Enqueue(RewardedAdEvent event, const std::string& adUnitId, AdError error = {});
  void FlushQueue();
  void CompleteInit();
  void Fire(RewardedAdEvent event, const std::string& adUnitId, const AdError& error);

  Mode mode_;
  Config config_;
  Random* random_;  // Simulated mode only

  InitState initState_ = InitState::NotStarted;
  double initElapsed_ = 0.0;
  std::vector<std::function<void()>> initCallbacks_;
  std::vector<Unit> units_;
  std::uint64_t nextLoadSequence_ = 1;
  std::vector<Subscription> subscriptions_;
  int nextToken_ = 1;
  std::vector<Queued> queue_;
  std::uint64_t generation_ = 0;  // bumped by Reset, stops a delivery in progress
  std::vector<std::string> calls_;
};

}  // namespace dulcora
