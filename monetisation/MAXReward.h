#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/Component.h"

namespace dulcora {

class AppMetEvents;
class CarStorageUpgrade;
class ExpandShop;
class GameUI;
class HireFactoryManager;
class OfflineEarning;
class RewardedAds;
class SoundSource;
class Text;
class UpgradeFactory;
class UpgradeMainStorage;
class UpgradesManager;
class VideoPlayer;
class Wallet;

// Every "watch an ad for it" button of the game comes here with its reward
// id. The ad the player watches is our own 15-second promotional video; the
// close button that appears after it grants the reward. Alongside, one ad of
// the rewarded-ad service is kept loaded, retrying with a growing delay, so
// the service is ready should we ever show its ads instead.
class MAXReward final : public Component {
  DULCORA_COMPONENT(MAXReward)
 public:
  static constexpr int kRewardCount = 10;
  static constexpr float kMyAdsSeconds = 15.0f;
  // The retry delay stops growing at 2^6 = 64 seconds.
  static constexpr int kMaxRetryExponent = 6;
  static constexpr float kInterstitialInterval = 70.0f;
  static constexpr const char* kWatched = "watched";
  static constexpr const char* kSdkKeySetting = "ads.sdkKey";
  static constexpr const char* kAdUnitSetting = "ads.rewardedAdUnitId";
  static constexpr const char* kStorePageSetting = "ads.storePageUrl";
  static constexpr const char* kInitializedLine = "Rewarded ads SDK initialized";

  // Class-wide values, one set per application run.
  struct ClassState {
    float InterstitialTimer = 0.0f;
  };
  static ClassState& Shared(AppContext& app);

  // The analytics placement of a reward id; empty outside 0..9.
  static std::string Placement(int id);
  // Seconds before the next load after the given number of failures in a row.
  static double RetryDelay(int attempts);

  ~MAXReward() override;

  void Fields(FieldVisitor& f) override;
  void Ops(OpBinder& b) override;
  void OnCreate() override;
  void OnSceneStart() override;
  void OnFrame(float dt) override;
  void OnEnabled() override;
  void OnDisabled() override;

  // Reward buttons, the overlay's close button and its store link.
  void AdsGetReward(int _id);
  void CloseMyAds();
  void MyAdsLink();
  // Called by the windows when they open and close. No interstitial is ever
  // shown, so it returns at once; it needs no instance.
  static void ShowInterstitial();

  void StartMyAds();
  // Grants the pending reward, if any, and forgets it.
  void OnRewardedAdReceivedRewardEvent();
  void InitializeRewardedAds();
  void LoadRewardedAd();

  // The rewarded-ad service's events; what they carry is not needed.
  void OnRewardedAdLoadedEvent();
  void OnRewardedAdLoadFailedEvent();
  void OnRewardedAdDisplayedEvent();
  void OnRewardedAdClickedEvent();
  void OnRewardedAdRevenuePaidEvent();
  void OnRewardedAdHiddenEvent();
  void OnRewardedAdFailedToDisplayEvent();

  std::string rewardedAdUnitId;
  std::int32_t retryAttempt = 0;
  std::int32_t _idRewardButton = -1;
  Ref<AppMetEvents> _appMetEvents;
  Ref<CarStorageUpgrade> _carStorageUpgrade;
  Ref<UpgradesManager> _upgradesManager;
  Ref<HireFactoryManager> _hireFactoryManager;
  Ref<UpgradeFactory> _upgradeFactory;
  Ref<UpgradeMainStorage> _upgradeMainStorage;
  Ref<OfflineEarning> _offlineEarning;
  Ref<ExpandShop> _expandShop;
  Ref<GameUI> _gameUI;
  Ref<Wallet> _wallet;
  Ref<SoundSource> _mainAudio;
  ObjectRef adsWrapper;
  ObjectRef thanksWrapper;
  ObjectRef closeButton;
  Ref<VideoPlayer> adsVideo;
  Ref<Text> adsTimerText;
  bool _isMyAdsPlay = false;
  float _myAdsTimer = 0.0f;
  std::int32_t _internetConnection = 1;

 private:
  // Runs the reward's operation; false for an id that has none.
  bool Grant(int id);
  double FreeMoney();
  // The scene's recorder, else the one that lives for the whole run (the
  // scene's own copy removes itself after a scene load).
  AppMetEvents* Recorder();
  SoundSource* MainCameraSound();
  void SdkInitialized();
  void Unsubscribe();
  void SetTimerText(const std::string& text);
  // The class-wide hook as an operation of the object, for controls and `call`.
  void ShowInterstitialOp() { ShowInterstitial(); }
  Routine LoadAfter(double seconds);

  RewardedAds* subscribedTo_ = nullptr;
  std::vector<int> tokens_;
  bool sdkInitialized_ = false;
};

}  // namespace dulcora
