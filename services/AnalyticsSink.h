#pragma once
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Analytics.h"

namespace dulcora {

// Where the four analytics services and the analytics log land on the host:
// every call becomes an entry {service, name, values}, kept until taken and,
// if a file is given, appended to it as one JSON line.
//
// Services and names: "design" Initialize / NewDesignEvent {name, value};
// "attribution" Start {the config, the app token masked as "<len N>"};
// "social" Init / ActivateApp {initialized}; "publisher" GameStart /
// SetPlayerLevel {level} / LevelComplete {every field, absent ones null};
// AnalyticsLog::Record entries as given.
class AnalyticsSink final : public DesignEvents,
                            public Attribution,
                            public SocialPlatform,
                            public PublisherSdk,
                            public AnalyticsLog {
 public:
  struct Entry {
    std::string service;
    std::string name;
    nlohmann::json values = nlohmann::json::object();
  };

  AnalyticsSink() = default;
  // Also appends every entry to the file (created if missing). If it cannot
  // be opened, FileError says why and entries are only kept in memory.
  explicit AnalyticsSink(const std::filesystem::path& jsonLinesFile);

  // DesignEvents
  void Initialize() override;
  // The value is recorded widened to double, exactly as the float held it.
  void NewDesignEvent(const std::string& name, float value) override;

  // Attribution
  void Start(const AttributionConfig& config) override;

  // SocialPlatform: Init completes on the next Tick, then calls back.
  bool IsInitialized() const override { return socialInitialized_; }
  void Init(std::function<void()> onInitComplete) override;
  void ActivateApp() override;

  // PublisherSdk
  void GameStart() override;
  void SetPlayerLevel(int level) override;
  void LevelComplete(const LevelCompleteArgs& args) override;

  // AnalyticsLog
  void Record(const std::string& service, const std::string& name,
              const nlohmann::json& values) override;

  // Once per frame: completes a pending social-platform Init.
  void Tick(double unscaledSeconds);
  // The next social-platform Init completes with the SDK still uninitialised.
  void FailNextInit() { failNextSocialInit_ = true; }

  // The entries since the last take, oldest first.
  std::vector<Entry> TakeNew();
  static nlohmann::json ToJson(const Entry& entry);

  const std::string& FileError() const { return fileError_; }

 private:
  void Add(std::string service, std::string name, nlohmann::json values);

  std::vector<Entry> entries_;
  bool socialInitialized_ = false;
  bool failNextSocialInit_ = false;
  bool socialInitPending_ = false;
  std::vector<std::function<void()>> socialCallbacks_;  // waiting for the next Tick
  std::optional<std::ofstream> file_;
  std::string fileError_;
};

}  // namespace dulcora
