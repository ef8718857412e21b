/*
 * Plays an in-house ad overlay that ends in a reward, and separately keeps a rewarded ad loaded
 * with the ad service. AdsGetReward notes the reward id and starts the overlay, OnFrame counts it
 * down, and CloseMyAds pays out through Grant. The id waits in _idRewardButton, where -1 means
 * that nothing is pending. On the ad service side, scene start initializes the SDK, its answer
 * subscribes the event handlers and loads an ad, and a failed load is tried again after a growing
 * delay. Handlers are held only while the object is enabled.
 */
#include "monetisation/MAXReward.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>

#include "analytics/AppMetEvents.h"
#include "core/ComponentsManager.h"
#include "core/PlayerData.h"
#include "core/Wallet.h"
#include "host/AppContext.h"
#include "host/Camera.h"
#include "host/GameObject.h"
#include "host/Scene.h"
#include "host/SoundSource.h"
#include "host/Text.h"
#include "host/VideoPlayer.h"
#include "platform/Culture.h"
#include "platform/Log.h"
#include "platform/RewardedAds.h"
#include "platform/SettingsReader.h"
#include "platform/UrlOpener.h"
#include "progression/GameUI.h"
#include "progression/OfflineEarning.h"
#include "shop/ExpandShop.h"
#include "upgrades/CarStorageUpgrade.h"
#include "upgrades/HireFactoryManager.h"
#include "upgrades/UpgradeFactory.h"
#include "upgrades/UpgradeMainStorage.h"
#include "upgrades/UpgradesManager.h"

namespace dulcora {

namespace {

// By reward id: what the analytics hear once the reward was granted.
constexpr std::array<const char*, MAXReward::kRewardCount> kPlacements{
    "get_car_upgrade",         "get_seller_upgrade",  "get_hireSeller_manager",
    "get_hireFactory_manager", "get_factory_upgrade", "get_mainStorage_upgrade",
    "get_expand_shop",         "get_offlineEarn",     "get_Level_UP",
    "get_free_money",
};

// The events we keep an ad loaded by, each with its handler.
struct Subscription {
  RewardedAdEvent event;
  // A pointer to member, so that one loop can subscribe every row.
  void (MAXReward::*handler)();
};
// Keep the size equal to the number of rows: a larger one would leave entries with a null handler.
constexpr std::array<Subscription, 7> kSubscriptions{{
    {RewardedAdEvent::Loaded, &MAXReward::OnRewardedAdLoadedEvent},
    {RewardedAdEvent::LoadFailed, &MAXReward::OnRewardedAdLoadFailedEvent},
    {RewardedAdEvent::Displayed, &MAXReward::OnRewardedAdDisplayedEvent},
    {RewardedAdEvent::Clicked, &MAXReward::OnRewardedAdClickedEvent},
    {RewardedAdEvent::RevenuePaid, &MAXReward::OnRewardedAdRevenuePaidEvent},
    {RewardedAdEvent::Hidden, &MAXReward::OnRewardedAdHiddenEvent},
    {RewardedAdEvent::FailedToDisplay, &MAXReward::OnRewardedAdFailedToDisplayEvent},
}};


std::string Setting(const Services& s, const char* key) {
  return s.settings != nullptr ? s.settings->GetString(key) : std::string();
}

}  // namespace

MAXReward::ClassState& MAXReward::Shared(AppContext& app) {
  return app.State<ClassState>();
}

std::string MAXReward::Placement(int id) {
  // Ids outside the table, the idle -1 included, give an empty name instead of reading past the
  // array.
  if (id < 0 || id >= kRewardCount) return {};
  return kPlacements[static_cast<std::size_t>(id)];
}

// Two to the power of the attempts, in seconds: below the cap, 1 attempt waits 2 and 3 attempts
// wait 8. The clamp keeps the delay from growing without end.
double MAXReward::RetryDelay(int attempts) {
  return std::ldexp(1.0, std::clamp(attempts, 0, kMaxRetryExponent));
}

MAXReward::~MAXReward() {
  // The services outlive the run, so a handler must not outlive us.
  Unsubscribe();
}

void MAXReward::Fields(FieldVisitor& f) {
  f("rewardedAdUnitId", rewardedAdUnitId);
  f("retryAttempt", retryAttempt);
  f("_idRewardButton", _idRewardButton);
  f("_appMetEvents", _appMetEvents);
  f("_carStorageUpgrade", _carStorageUpgrade);
  f("_upgradesManager", _upgradesManager);
  f("_hireFactoryManager", _hireFactoryManager);
  f("_upgradeFactory", _upgradeFactory);
  f("_upgradeMainStorage", _upgradeMainStorage);
  f("_offlineEarning", _offlineEarning);
  f("_expandShop", _expandShop);
  f("_gameUI", _gameUI);
  f("_wallet", _wallet);
  f("_mainAudio", _mainAudio);
  f("adsWrapper", adsWrapper);
  f("thanksWrapper", thanksWrapper);
  f("closeButton", closeButton);
  f("adsVideo", adsVideo);
  f("adsTimerText", adsTimerText);
  f("_isMyAdsPlay", _isMyAdsPlay);
  f("_myAdsTimer", _myAdsTimer);
  f("_internetConnection", _internetConnection);
  f("InterstitialTimer", Shared(app()).InterstitialTimer);
}

void MAXReward::Ops(OpBinder& b) {
  b("AdsGetReward", &MAXReward::AdsGetReward);
  b("CloseMyAds", &MAXReward::CloseMyAds);
  b("MyAdsLink", &MAXReward::MyAdsLink);
  b("ShowInterstitial", &MAXReward::ShowInterstitialOp);
  b("StartMyAds", &MAXReward::StartMyAds);
  b("OnRewardedAdReceivedRewardEvent", &MAXReward::OnRewardedAdReceivedRewardEvent);
  b("InitializeRewardedAds", &MAXReward::InitializeRewardedAds);
  b("LoadRewardedAd", &MAXReward::LoadRewardedAd);
  b("OnRewardedAdLoadedEvent", &MAXReward::OnRewardedAdLoadedEvent);
  b("OnRewardedAdLoadFailedEvent", &MAXReward::OnRewardedAdLoadFailedEvent);
  b("OnRewardedAdDisplayedEvent", &MAXReward::OnRewardedAdDisplayedEvent);
  b("OnRewardedAdClickedEvent", &MAXReward::OnRewardedAdClickedEvent);
  b("OnRewardedAdRevenuePaidEvent", &MAXReward::OnRewardedAdRevenuePaidEvent);
  b("OnRewardedAdHiddenEvent", &MAXReward::OnRewardedAdHiddenEvent);
  b("OnRewardedAdFailedToDisplayEvent", &MAXReward::OnRewardedAdFailedToDisplayEvent);
}

void MAXReward::OnCreate() {
  // The unit id is a setting, not scene content; this is the first moment
  // the object can read it.
  const Services& s = app().services();
  if (s.settings != nullptr) rewardedAdUnitId = s.settings->GetString(kAdUnitSetting);
  // Nothing is pending at first, whatever the field held, so a close without a request grants
  // nothing.
  _idRewardButton = -1;
}

void MAXReward::OnSceneStart() {
  // The timer lives in state held by the app, not in this object, so each scene start sets it back
  // to the full interval.
  Shared(app()).InterstitialTimer = kInterstitialInterval;
  const Scene& sc = scene();
  // These lookups replace whatever the fields held before. A scene need not contain all of the
  // objects, so the code that uses them checks for null first.
  _wallet = sc.FindObjectOfType<Wallet>();
  _carStorageUpgrade = sc.FindObjectOfType<CarStorageUpgrade>();
  _upgradesManager = sc.FindObjectOfType<UpgradesManager>();
  _hireFactoryManager = sc.FindObjectOfType<HireFactoryManager>();
  _upgradeFactory = sc.FindObjectOfType<UpgradeFactory>();
  _upgradeMainStorage = sc.FindObjectOfType<UpgradeMainStorage>();
  _offlineEarning = sc.FindObjectOfType<OfflineEarning>();
  _expandShop = sc.FindObjectOfType<ExpandShop>();
  _gameUI = sc.FindObjectOfType<GameUI>();
  _mainAudio = MainCameraSound();

  const Services& s = app().services();
  // Without an ad service only the SDK part is skipped; the overlay and its rewards do not depend
  // on it.
  if (s.ads == nullptr) return;
  s.ads->SetSdkKey(Setting(s, kSdkKeySetting));
  // The answer may come after this object is gone (a scene load meanwhile).
  std::weak_ptr<Component> self = weak_from_this();
  s.ads->Initialize([self] {
    // Both checks are needed: lock fails once the object has been freed, while destroyed() catches
    // one that is gone from the game but still referenced somewhere.
    if (auto alive = self.lock(); alive && !alive->destroyed())
      static_cast<MAXReward&>(*alive).SdkInitialized();
  });
}

SoundSource* MAXReward::MainCameraSound() {
  for (Camera* cam : scene().FindObjectsOfType<Camera>()) {
    // The first main camera decides, with or without a sound source; later cameras are not tried.
    if (cam->isMain) return cam->GetComponent<SoundSource>();
  }
  return nullptr;
}

void MAXReward::SdkInitialized() {
  // Set before the live() check, so that an object disabled right now can subscribe from OnEnabled
  // later.
  sdkInitialized_ = true;
  if (Log* log = app().services().log) log->Write(kInitializedLine);
  // A disabled object listens again once it is enabled.
  if (live()) InitializeRewardedAds();
}

void MAXReward::OnEnabled() {
  // Before the SDK has answered, subscribing is left to SdkInitialized; if tokens are still held,
  // the handlers are already in place.
  if (sdkInitialized_ && tokens_.empty()) InitializeRewardedAds();
}

void MAXReward::OnDisabled() {
  // This also empties tokens_, which is what lets OnEnabled subscribe again.
  Unsubscribe();
}

void MAXReward::InitializeRewardedAds() {
  RewardedAds* ads = app().services().ads;
  if (ads == nullptr) return;
  // Once only, however often this runs: a second set of handlers would
  // double every retry.
  Unsubscribe();
  // Remembered so that the tokens go back to the service that issued them, whatever the app's
  // pointer says by then.
  subscribedTo_ = ads;
  std::weak_ptr<Component> self = weak_from_this();
  for (const Subscription& sub : kSubscriptions) {
    // The callback holds a weak pointer, so a subscription does not keep this object alive. The
    // event's details are dropped because the handlers take no arguments.
    tokens_.push_back(
        ads->Subscribe(sub.event, [self, handler = sub.handler](RewardedAdEvent, const std::string&,
                                                                const AdInfo&, const AdError&) {
          if (auto alive = self.lock(); alive && !alive->destroyed())
            (static_cast<MAXReward&>(*alive).*handler)();
        }));
  }
  // Loading comes after subscribing, so that the outcome of this load finds its handlers.
  LoadRewardedAd();
}

void MAXReward::Unsubscribe() {
  // A repeated call finds no service and no tokens and does nothing, so the destructor can run it
  // after OnDisabled already has.
  if (subscribedTo_ != nullptr) {
    for (const int token : tokens_) subscribedTo_->Unsubscribe(token);
  }
  tokens_.clear();
  subscribedTo_ = nullptr;
}

void MAXReward::LoadRewardedAd() {
  if (RewardedAds* ads = app().services().ads) ads->LoadRewardedAd(rewardedAdUnitId);
}

// A routine that suspends instead of blocking, so frames go on during the delay. The unit id is
// read when the load happens, not when the wait begins.
Routine MAXReward::LoadAfter(double seconds) {
  co_await Wait(seconds);
  LoadRewardedAd();
}

void MAXReward::OnRewardedAdLoadedEvent() {
  // A success ends the run of failures, so the next failure starts from the shortest delay again.
  retryAttempt = 0;
}

void MAXReward::OnRewardedAdLoadFailedEvent() {
  // Counted before the delay is worked out, so the first failure already uses exponent 1. The
  // check stops the counter at the top of its range, where one more step would overflow.
  if (retryAttempt < std::numeric_limits<std::int32_t>::max()) ++retryAttempt;
  StartRoutine(LoadAfter(RetryDelay(retryAttempt)));
}

void MAXReward::OnRewardedAdDisplayedEvent() {}

void MAXReward::OnRewardedAdClickedEvent() {}

void MAXReward::OnRewardedAdRevenuePaidEvent() {}

void MAXReward::OnRewardedAdHiddenEvent() {
  LoadRewardedAd();
  // Drops a pending reward as well: a CloseMyAds after this event grants nothing unless a new
  // request came in between.
  _idRewardButton = -1;
}

void MAXReward::OnRewardedAdFailedToDisplayEvent() {
  // Loads at once, without the delay that a failed load gets, and leaves the pending reward id as
  // it is.
  LoadRewardedAd();
}

AppMetEvents* MAXReward::Recorder() {
  // The linked recorder goes first and the app's instance stands in for it. Either may be missing,
  // so callers check the result.
  if (AppMetEvents* own = _appMetEvents.get()) return own;
  return AppMetEvents::Instance(app());
}

void MAXReward::AdsGetReward(int _id) {
  // A newer request overwrites one still pending, so only the last one is paid.
  _idRewardButton = _id;
  if (AppMetEvents* recorder = Recorder()) recorder->ClickAdsWatch();
  StartMyAds();
}

// Also bound as an operation of its own. Called that way it leaves the reward id alone, so closing
// pays only what was already pending.
void MAXReward::StartMyAds() {
  if (VideoPlayer* video = adsVideo.get()) video->Play();
  Show(adsWrapper, true);
  // A request while the thank-you panel is up starts over: the close button
  // waits for the new countdown.
  Show(thanksWrapper, false);
  Show(closeButton, false);
  _isMyAdsPlay = true;
  _myAdsTimer = kMyAdsSeconds;
  if (SoundSource* audio = _mainAudio.get()) audio->SetMute(true);
}

void MAXReward::OnFrame(float dt) {
  if (!_isMyAdsPlay) return;
  // Tested before the subtraction, so the end comes one frame after the timer drops below 0. At
  // 0.01 with a dt of 0.02 this frame still writes the time, and the next one brings up the
  // thank-you panel and the close button.
  if (_myAdsTimer < 0.0f) {
    Show(thanksWrapper, true);
    Show(closeButton, true);
    _isMyAdsPlay = false;
    SetTimerText("0s");
    return;
  }
  _myAdsTimer -= dt;
  // Without a culture the fallback rounds to the nearest second, so 4.6 reads "5s", and it raises
  // a negative rest to 0 first.
  const Culture* culture = app().services().culture;
  // Fixed point never writes "-0", so the last moment below 0 reads "0s".
  const std::string seconds = culture != nullptr
                                  ? culture->Fixed(_myAdsTimer, 0)
                                  : std::to_string(std::lround(std::max(_myAdsTimer, 0.0f)));
  SetTimerText(seconds + "s");
}

void MAXReward::SetTimerText(const std::string& text) {
  if (Text* label = adsTimerText.get()) label->SetText(text);
}

void MAXReward::CloseMyAds() {
  if (VideoPlayer* video = adsVideo.get()) video->Stop();
  Show(adsWrapper, false);
  // Closed early (only `call` can): the countdown goes with the overlay.
  _isMyAdsPlay = false;
  // Pays by the pending id and clears it, so closing a second time grants nothing.
  OnRewardedAdReceivedRewardEvent();
  if (SoundSource* audio = _mainAudio.get()) audio->SetMute(false);
  Show(thanksWrapper, false);
  Show(closeButton, false);
}

void MAXReward::OnRewardedAdReceivedRewardEvent() {
  // Kept in a local, so the analytics name the reward that was granted even if Grant leads to a
  // call that changes the field.
  const int id = _idRewardButton;
  if (Grant(id)) {
    if (AppMetEvents* recorder = Recorder()) recorder->VideoAdsWatch(Placement(id), kWatched);
  }
  // Cleared whether or not the id was known, so one request pays at most once.
  _idRewardButton = -1;
}

// The result tells whether the id is known, not whether its target was found: a null target is
// passed over and still returns true. The case numbers must stay in step with the order of
// kPlacements, which names the same ids for the analytics.
bool MAXReward::Grant(int id) {
  switch (id) {
    case 0:
      if (CarStorageUpgrade* window = _carStorageUpgrade.get()) window->UpgradeAds();
      return true;
    case 1:
      if (UpgradesManager* window = _upgradesManager.get()) window->AdsUpgrade();
      return true;
    case 2:
      if (UpgradesManager* window = _upgradesManager.get()) window->AdsHireManager();
      return true;
    case 3:
      if (HireFactoryManager* window = _hireFactoryManager.get()) window->AdsHireManager();
      return true;
    case 4:
      if (UpgradeFactory* window = _upgradeFactory.get()) window->AdsUpgrade();
      return true;
    case 5:
      if (UpgradeMainStorage* window = _upgradeMainStorage.get()) window->AdsUpgrade();
      return true;
    case 6:
      if (ExpandShop* shop = _expandShop.get()) shop->AdsOpen();
      return true;
    case 7:
      if (OfflineEarning* offline = _offlineEarning.get()) offline->CollectMoney(2);
      return true;
    case 8:
      if (GameUI* hud = _gameUI.get()) hud->LevelUpAdsButton();
      return true;
    case 9:
      if (Wallet* wallet = _wallet.get()) wallet->SetMoney(FreeMoney());
      return true;
    default:
      return false;
  }
}

double MAXReward::FreeMoney() {
  const PlayerData* player = ComponentsManager::Of(app()).PlayerData(scene());
  // Without a player the level counts as 0, and since any power of 0 is 1, the amount is then
  // exactly the base. Each further level multiplies it by the growth factor once more.
  const int level = player != nullptr ? player->_level : 0;
  // The HUD's free-money offer shows the same amount.
  return std::pow(static_cast<double>(GameUI::kFreeMoneyGrowth), static_cast<double>(level)) *
         GameUI::kFreeMoneyBase;
}

void MAXReward::MyAdsLink() {
  const Services& s = app().services();
  // With no settings service this is an empty string, so that case ends at the same check as a
  // page that is not set.
  const std::string url = Setting(s, kStorePageSetting);
  // Without a promoted app there is no page to open.
  if (s.urls != nullptr && !url.empty()) s.urls->Open(url);
}

void MAXReward::ShowInterstitial() {}

}  // namespace dulcora
