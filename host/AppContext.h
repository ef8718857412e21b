#pragma once
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace dulcora {

class AnalyticsLog;
class Attribution;
class Clock;
class Culture;
class DesignEvents;
class HttpClient;
class Localization;
class Log;
class Notifications;
class PublisherSdk;
class Purchases;
class Random;
class RewardedAds;
class SocialPlatform;
class Store;
class UrlOpener;
class SettingsReader;

// The outside services one application run talks to. The runner (driver or
// app) owns them; they outlive application restarts.
struct Services {
  Store* store = nullptr;
  Clock* clock = nullptr;
  const Culture* culture = nullptr;
  Random* random = nullptr;
  Localization* localization = nullptr;
  HttpClient* http = nullptr;
  UrlOpener* urls = nullptr;
  RewardedAds* ads = nullptr;
  Purchases* purchases = nullptr;
  Notifications* notifications = nullptr;
  DesignEvents* designEvents = nullptr;
  Attribution* attribution = nullptr;
  SocialPlatform* social = nullptr;
  PublisherSdk* publisher = nullptr;
  AnalyticsLog* analytics = nullptr;
  Log* log = nullptr;
  const SettingsReader* settings = nullptr;
  // Called at every frame start with the frame's real duration (simulated
  // services that need time) and to drain work handed to the main thread.
  std::function<void(double)> tick;
};

// Process-wide state of one application run: what would be statics in the
// game (the registry, multipliers, single instances) lives here, so that a
// restart is a fresh context and tests never share state.
class AppContext {
 public:
  explicit AppContext(Services services) : services_(services) {}
  AppContext(const AppContext&) = delete;
  AppContext& operator=(const AppContext&) = delete;

  const Services& services() const { return services_; }

  // The one value of type T for this run, made on first use.
  template <class T>
  T& State() {
    auto& slot = state_[std::type_index(typeid(T))];
    if (!slot) slot = std::shared_ptr<void>(std::make_shared<T>());
    return *static_cast<T*>(slot.get());
  }

 private:
  Services services_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> state_;
};

}  // namespace dulcora
