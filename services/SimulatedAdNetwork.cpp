/*
 * Answers the game's rewarded-ad calls without any real network. A game call updates the flags of
 * its ad unit and, where an answer is due, puts an event in queue_; handlers run only when
 * FlushQueue empties that queue. Tick flushes once per frame, after advancing the timers in
 * Simulated mode. FinishShowing and the Script* calls flush first, then check the state, change
 * it, queue the outcome and flush again, so older events always arrive before the new ones. The
 * game's calls and each completed FinishShowing are also written to calls_, which survives Reset.
 */
#include "services/SimulatedAdNetwork.h"

#include <algorithm>
#include <utility>

namespace dulcora {

// Keeps the pointer without owning it, so the Random must outlive this object. It may be null only
// in Scripted mode, where Chance is never reached.
SimulatedAdNetwork::SimulatedAdNetwork(Mode mode, const Config& config, Random* random)
    : mode_(mode), config_(config), random_(random) {}

SimulatedAdNetwork SimulatedAdNetwork::Simulated(const Config& config, Random& random) {
  return SimulatedAdNetwork(Mode::Simulated, config, &random);
}

// The default Config still matters here: Fire reads its revenuePerImpression, so a scripted
// RevenuePaid reports 0.01.
SimulatedAdNetwork SimulatedAdNetwork::Scripted() {
  return SimulatedAdNetwork(Mode::Scripted, Config{}, nullptr);
}

// Our own names for the call log; the platform's name table belongs to the
// platform layer.
const char* SimulatedAdNetwork::EventLabel(RewardedAdEvent event) {
  switch (event) {
    case RewardedAdEvent::Loaded:
      return "Loaded";
    case RewardedAdEvent::LoadFailed:
      return "LoadFailed";
    case RewardedAdEvent::Displayed:
      return "Displayed";
    case RewardedAdEvent::Clicked:
      return "Clicked";
    case RewardedAdEvent::RevenuePaid:
      return "RevenuePaid";
    case RewardedAdEvent::Hidden:
      return "Hidden";
    case RewardedAdEvent::FailedToDisplay:
      return "FailedToDisplay";
  }
  return "Unknown";
}

void SimulatedAdNetwork::SetSdkKey(const std::string& key) {
  calls_.push_back("SetSdkKey <len " + std::to_string(key.size()) + ">");
}

void SimulatedAdNetwork::Initialize(std::function<void()> onInitialized) {
  calls_.emplace_back("Initialize");
  switch (initState_) {
    // Only the first call starts the clock, then it falls through to register its callback. A
    // repeat while pending adds a callback without restarting the wait: with a latency of 1.0 s
    // and a second call at 0.6 s, both are answered once 1.0 s is reached.
    case InitState::NotStarted:
      initState_ = InitState::Pending;
      initElapsed_ = 0.0;
      [[fallthrough]];
    case InitState::Pending:
      // Empty callbacks must stay out: FlushQueue would take a queued item without a callback for
      // an ad event, by default Loaded with an empty unit id.
      if (onInitialized) initCallbacks_.push_back(std::move(onInitialized));
      break;
    case InitState::Done:
      // Already up: the new caller still hears so, on the next delivery.
      if (onInitialized) queue_.push_back(Queued{.initCallback = std::move(onInitialized)});
      break;
  }
}

int SimulatedAdNetwork::Subscribe(RewardedAdEvent event, RewardedAdHandler handler) {
  calls_.push_back(std::string("Subscribe ") + EventLabel(event));
  // Tokens keep counting across Reset, so a token left over from an earlier run cannot remove a
  // newer subscription.
  const int token = nextToken_++;
  subscriptions_.push_back(Subscription{token, event, std::move(handler)});
  return token;
}

void SimulatedAdNetwork::Unsubscribe(int token) {
  calls_.push_back("Unsubscribe " + std::to_string(token));
  std::erase_if(subscriptions_, [token](const Subscription& s) { return s.token == token; });
}

void SimulatedAdNetwork::LoadRewardedAd(const std::string& adUnitId) {
  calls_.push_back("LoadRewardedAd " + adUnitId);
  // Only Simulated mode refuses an early load. In Scripted mode it stays pending, and the driver
  // can fail it at once or fill it after ScriptInitialized.
  if (mode_ == Mode::Simulated && !IsInitialized()) {
    Enqueue(RewardedAdEvent::LoadFailed, adUnitId,
            AdError{kErrorNotInitialized, "The SDK is not initialised"});
    return;
  }
  Unit& unit = UnitFor(adUnitId);
  // A load already under way or an ad already waiting makes a new load moot.
  if (unit.loading || unit.ready) return;
  unit.loading = true;
  unit.loadElapsed = 0.0;
  // units_ is ordered by first mention, not by load, hence the number. If A loads (1), B loads
  // (2), then A fills, is shown and loads again (3), B is the oldest pending load although A comes
  // first in units_.
  unit.loadSequence = nextLoadSequence_++;
}

bool SimulatedAdNetwork::IsRewardedAdReady(const std::string& adUnitId) const {
  const Unit* unit = FindUnit(adUnitId);
  return unit != nullptr && unit->ready;
}

void SimulatedAdNetwork::ShowRewardedAd(const std::string& adUnitId) {
  calls_.push_back("ShowRewardedAd " + adUnitId);
  // One ad at a time across all units. This check comes before the ready flag is touched, so a
  // refused ad stays ready for a later show.
  if (FirstShowing() != nullptr) {
    Enqueue(RewardedAdEvent::FailedToDisplay, adUnitId,
            AdError{kErrorAnotherAdShowing, "Another ad is showing"});
    return;
  }
  Unit& unit = UnitFor(adUnitId);
  if (!unit.ready) {
    Enqueue(RewardedAdEvent::FailedToDisplay, adUnitId,
            AdError{kErrorAdNotReady, "No ad is ready"});
    return;
  }
  unit.ready = false;  // a shown or failed ad is used up either way
  if (mode_ == Mode::Simulated && Chance(config_.displayFailureRate)) {
    Enqueue(RewardedAdEvent::FailedToDisplay, adUnitId,
            AdError{kErrorDisplayFailed, "The ad failed to display"});
    return;
  }
  // Set at once, while Displayed waits in the queue, so IsShowing can be true before the game has
  // heard of it.
  unit.showing = true;
  Enqueue(RewardedAdEvent::Displayed, adUnitId);
}

void SimulatedAdNetwork::Tick(double unscaledSeconds) {
  // Negative and NaN durations count as zero, so the timers never run backwards.
  const double dt = unscaledSeconds > 0.0 ? unscaledSeconds : 0.0;
  if (mode_ == Mode::Simulated) {
    if (initState_ == InitState::Pending) {
      initElapsed_ += dt;
      // Runs before the loads below, but only queues the callbacks. A load requested from one of
      // them starts counting on the next Tick.
      if (initElapsed_ >= config_.initLatencySeconds) CompleteInit();
    }
    // Loads in the order they were asked for, so a shared Random is drawn
    // in a reproducible order.
    std::vector<Unit*> due;
    for (Unit& unit : units_) {
      if (!unit.loading) continue;
      // With a latency of 2.0 s and ticks of 0.5 s, a load falls due on the fourth Tick after the
      // request.
      unit.loadElapsed += dt;
      if (unit.loadElapsed >= config_.loadLatencySeconds) due.push_back(&unit);
    }
    std::sort(due.begin(), due.end(),
              [](const Unit* a, const Unit* b) { return a->loadSequence < b->loadSequence; });
    // The pointers in `due` stay valid because nothing here adds a unit; handlers, which might,
    // run only in the FlushQueue below.
    for (Unit* unit : due) {
      unit->loading = false;
      if (Chance(config_.fillRate)) {
        unit->ready = true;
        Enqueue(RewardedAdEvent::Loaded, unit->id);
      } else {
        Enqueue(RewardedAdEvent::LoadFailed, unit->id, AdError{kErrorNoFill, "No fill"});
      }
    }
  }
  FlushQueue();
}

bool SimulatedAdNetwork::FinishShowing(bool rewarded) {
  std::string reason;
  return FinishShowing(rewarded, reason);
}

bool SimulatedAdNetwork::FinishShowing(bool rewarded, std::string& reason) {
  // Delivers a waiting Displayed before the close. Handlers may change units_, so the showing unit
  // is looked up only afterwards.
  FlushQueue();
  Unit* unit = FirstShowing();
  if (unit == nullptr) {
    reason = "no ad is showing";
    return false;
  }
  calls_.push_back(std::string("FinishShowing ") + (rewarded ? "rewarded" : "not rewarded"));
  // Cleared before the events go out, so a Hidden handler can already show the next ready ad.
  unit->showing = false;
  const std::string id = unit->id;  // handlers may add units
  Enqueue(RewardedAdEvent::RevenuePaid, id);
  Enqueue(RewardedAdEvent::Hidden, id);
  FlushQueue();
  return true;
}

bool SimulatedAdNetwork::ScriptInitialized(std::string& reason) {
  FlushQueue();
  if (initState_ == InitState::NotStarted) {
    reason = "Initialize was never called";
    return false;
  }
  if (initState_ == InitState::Done) {
    reason = "the SDK is already initialised";
    return false;
  }
  CompleteInit();
  FlushQueue();
  return true;
}

bool SimulatedAdNetwork::ScriptLoaded(std::string& reason) {
  FlushQueue();
  // Looked up after the flush, since a handler may have just started a load or made units_
  // reallocate.
  Unit* unit = OldestPendingLoad();
  if (unit == nullptr) {
    reason = "no load is pending";
    return false;
  }
  // A refusal leaves the load pending, so the same call can succeed after ScriptInitialized.
  if (!IsInitialized()) {
    reason = "the SDK is not initialised, so the load can only fail";
    return false;
  }
  unit->loading = false;
  unit->ready = true;
  Enqueue(RewardedAdEvent::Loaded, unit->id);
  FlushQueue();
  return true;
}

bool SimulatedAdNetwork::ScriptLoadFailed(std::string& reason) {
  FlushQueue();
  Unit* unit = OldestPendingLoad();
  if (unit == nullptr) {
    reason = "no load is pending";
    return false;
  }
  unit->loading = false;
  // Enqueue copies the id, so the unit is no longer needed when handlers run.
  Enqueue(RewardedAdEvent::LoadFailed, unit->id, AdError{kErrorNoFill, "No fill"});
  FlushQueue();
  return true;
}

bool SimulatedAdNetwork::ScriptFailedToDisplay(std::string& reason) {
  FlushQueue();
  Unit* unit = FirstReady();
  if (unit == nullptr) {
    reason = "no ad is ready to fail";
    return false;
  }
  unit->ready = false;
  Enqueue(RewardedAdEvent::FailedToDisplay, unit->id,
          AdError{kErrorDisplayFailed, "The ad failed to display"});
  FlushQueue();
  return true;
}

bool SimulatedAdNetwork::ScriptHidden(std::string& reason) {
  FlushQueue();
  Unit* unit = FirstShowing();
  // Remembered before the fallback replaces `unit`; it decides whether Displayed still has to be
  // sent.
  const bool wasShowing = unit != nullptr;
  if (unit == nullptr) unit = FirstReady();
  if (unit == nullptr) {
    reason = "no ad is showing or ready";
    return false;
  }
  unit->ready = false;
  unit->showing = false;
  const std::string id = unit->id;
  if (!wasShowing) Enqueue(RewardedAdEvent::Displayed, id);
  Enqueue(RewardedAdEvent::RevenuePaid, id);
  Enqueue(RewardedAdEvent::Hidden, id);
  FlushQueue();
  return true;
}

std::vector<std::string> SimulatedAdNetwork::TakeCalls() {
  return std::exchange(calls_, {});
}

void SimulatedAdNetwork::Reset() {
  // Clearing queue_ cannot reach a batch FlushQueue has already taken out; the changed generation
  // makes it stop before its next item.
  ++generation_;
  subscriptions_.clear();
  queue_.clear();
  initCallbacks_.clear();
  initState_ = InitState::NotStarted;
  initElapsed_ = 0.0;
  units_.clear();
}

bool SimulatedAdNetwork::Chance(double rate) {
  // Certain outcomes draw nothing, so a rate of 0 or 1 leaves the Random alone.
  if (rate <= 0.0) return false;
  if (rate >= 1.0) return true;
  // A draw below the rate counts as a hit: at 0.25, a draw of 0.1 succeeds and 0.25 does not.
  return random_->RangeFloat(0.0f, 1.0f) < rate;
}

// Finds the unit or adds it on first mention. The reference holds only until units_ next grows or
// is cleared.
SimulatedAdNetwork::Unit& SimulatedAdNetwork::UnitFor(const std::string& adUnitId) {
  for (Unit& unit : units_) {
    if (unit.id == adUnitId) return unit;
  }
  units_.push_back(Unit{.id = adUnitId});
  return units_.back();
}

const SimulatedAdNetwork::Unit* SimulatedAdNetwork::FindUnit(const std::string& adUnitId) const {
  for (const Unit& unit : units_) {
    if (unit.id == adUnitId) return &unit;
  }
  return nullptr;
}

SimulatedAdNetwork::Unit* SimulatedAdNetwork::OldestPendingLoad() {
  Unit* oldest = nullptr;
  for (Unit& unit : units_) {
    if (unit.loading && (oldest == nullptr || unit.loadSequence < oldest->loadSequence)) {
      oldest = &unit;
    }
  }
  return oldest;
}

bool SimulatedAdNetwork::IsShowing() const {
  for (const Unit& unit : units_)
    if (unit.showing) return true;
  return false;
}

// ShowRewardedAd refuses while an ad is up, so at most one unit can match.
SimulatedAdNetwork::Unit* SimulatedAdNetwork::FirstShowing() {
  for (Unit& unit : units_) {
    if (unit.showing) return &unit;
  }
  return nullptr;
}

// With several ready ads, picks the unit mentioned first, not the one loaded first.
SimulatedAdNetwork::Unit* SimulatedAdNetwork::FirstReady() {
  for (Unit& unit : units_) {
    if (unit.ready) return &unit;
  }
  return nullptr;
}

// Leaves initCallback empty, which is how FlushQueue recognises an ad event.
void SimulatedAdNetwork::Enqueue(RewardedAdEvent event, const std::string& adUnitId,
                                 AdError error) {
  queue_.push_back(Queued{.event = event, .adUnitId = adUnitId, .error = std::move(error)});
}

void SimulatedAdNetwork::CompleteInit() {
  initState_ = InitState::Done;
  // Callbacks keep the order of their Initialize calls and run at the next flush, when
  // IsInitialized is already true.
  for (std::function<void()>& callback : initCallbacks_) {
    queue_.push_back(Queued{.initCallback = std::move(callback)});
  }
  initCallbacks_.clear();
}

void SimulatedAdNetwork::FlushQueue() {
  // What handlers cause while we deliver waits for the next delivery, so a
  // handler that reloads on failure cannot spin inside one frame.
  std::vector<Queued> batch = std::exchange(queue_, {});
  const std::uint64_t generation = generation_;
  for (Queued& item : batch) {
    if (generation_ != generation) return;  // Reset by a handler: the run is over
    if (item.initCallback) {
      item.initCallback();
    } else {
      Fire(item.event, item.adUnitId, item.error);
    }
  }
}

void SimulatedAdNetwork::Fire(RewardedAdEvent event, const std::string& adUnitId,
                              const AdError& error) {
  AdInfo info{.adUnitId = adUnitId, .network = kNetworkName};
  if (event == RewardedAdEvent::RevenuePaid) info.revenue = config_.revenuePerImpression;
  // A copy, since handlers may subscribe or unsubscribe while we deliver; one
  // unsubscribed meanwhile is skipped.
  std::vector<Subscription> targets;
  for (const Subscription& s : subscriptions_) {
    // Subscribe accepts an empty handler and gives it a token, but it is passed over here.
    if (s.event == event && s.handler) targets.push_back(s);
  }
  // A handler subscribed during this loop is not in the copy, so it first hears a later event.
  // After a Reset no token matches, and the remaining targets are skipped.
  for (const Subscription& target : targets) {
    const bool stillSubscribed =
        std::any_of(subscriptions_.begin(), subscriptions_.end(),
                    [&](const Subscription& s) { return s.token == target.token; });
    if (stillSubscribed) target.handler(event, adUnitId, info, error);
  }
}

}  // namespace dulcora
