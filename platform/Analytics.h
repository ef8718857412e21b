#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace dulcora {

// The four outside analytics services. Every call is fire-and-forget.

// Named design events with one number.
class DesignEvents {
 public:
  virtual ~DesignEvents() = default;
  virtual void Initialize() = 0;
  virtual void NewDesignEvent(const std::string& name, float value) = 0;
};

struct AttributionConfig {
  std::string appToken;
  std::string environment;  // "production" or "sandbox"
  bool allowSuppressLogLevel = false;
  std::string logLevel;     // "info", ...
  bool sendInBackground = false;
};

// The attribution service: started once, no events of the game's own.
class Attribution {
 public:
  virtual ~Attribution() = default;
  virtual void Start(const AttributionConfig& config) = 0;
};

// The social-platform SDK, used for its app-activation event.
class SocialPlatform {
 public:
  virtual ~SocialPlatform() = default;
  virtual bool IsInitialized() const = 0;
  virtual void Init(std::function<void()> onInitComplete) = 0;
  virtual void ActivateApp() = 0;
};

struct LevelCompleteArgs {
  int level = 0;
  int attempt = 0;
  std::optional<int> score;
  std::optional<int> reward;
  std::string levelCollection1;
  std::string levelCollection2;
  std::string missionType;
  std::string missionName;
  std::map<std::string, std::string> extraData;
};

// The publisher's analytics SDK.
class PublisherSdk {
 public:
  virtual ~PublisherSdk() = default;
  virtual void GameStart() = 0;
  virtual void SetPlayerLevel(int level) = 0;
  virtual void LevelComplete(const LevelCompleteArgs& args) = 0;
};

// Where every analytics call lands, whichever service made it: the host keeps
// them as a log of (service, name, values) that tools and tests can read.
class AnalyticsLog {
 public:
  virtual ~AnalyticsLog() = default;
  virtual void Record(const std::string& service, const std::string& name,
                      const nlohmann::json& values) = 0;
};

}  // namespace dulcora
