#pragma once
#include <functional>
#include <string>

namespace dulcora {

// A rewarded-video ad network. Every callback runs on the main thread.
struct AdInfo {
  std::string adUnitId;
  std::string network;
  double revenue = 0.0;
};
struct AdError {
  int code = 0;
  std::string message;
};

enum class RewardedAdEvent {
  Loaded,
  LoadFailed,
  Displayed,
  Clicked,
  RevenuePaid,
  Hidden,
  FailedToDisplay,
};
const char* RewardedAdEventName(RewardedAdEvent event);

using RewardedAdHandler =
    std::function<void(RewardedAdEvent, const std::string& adUnitId, const AdInfo&, const AdError&)>;

class RewardedAds {
 public:
  virtual ~RewardedAds() = default;
  virtual void SetSdkKey(const std::string& key) = 0;
  virtual void Initialize(std::function<void()> onInitialized) = 0;
  virtual bool IsInitialized() const = 0;
  // Subscribes a handler to one event; returns a token for Unsubscribe.
  virtual int Subscribe(RewardedAdEvent event, RewardedAdHandler handler) = 0;
  virtual void Unsubscribe(int token) = 0;
  virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
  virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
  virtual void ShowRewardedAd(const std::string& adUnitId) = 0;
};

}  // namespace dulcora
