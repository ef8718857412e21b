#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/AppContext.h"
#include "host/Host.h"
#include "host/MainThreadQueue.h"
#include "platform/Clock.h"
#include "platform/Culture.h"
#include "platform/Http.h"
#include "platform/Store.h"
#include "services/AnalyticsSink.h"
#include "services/LocalNotificationService.h"
#include "services/LocaleTable.h"
#include "services/LogBuffer.h"
#include "services/ManualClock.h"
#include "services/RecordingUrlOpener.h"
#include "services/SandboxStore.h"
#include "services/ScriptedHttpClient.h"
#include "services/SeededRandom.h"
#include "services/Settings.h"
#include "services/SimulatedAdNetwork.h"

namespace dulcora {

class CultureInfo;
class HostRecords;
class TypeRegistry;

struct SessionOptions {
  std::string scenePath;
  std::string savePath;  // empty: an in-memory store
  std::string culture = "en-US";
  // The culture the player last chose on this save (a host record) goes
  // before `culture`. The playable game asks for it unless its command line
  // names a culture; the driver never does, so its scripts stay repeatable.
  bool savedCulture = false;
  std::uint64_t seed = 1;
  HostTiming timing;
  // Set: a local clock that starts here and moves with the frames (the
  // driver). Unset: the machine's clock.
  std::optional<DateTime> clockStart;
  // Scripted outside services (the driver answers for them) or simulated
  // ones that run by themselves (the playable game).
  bool scripted = true;
  Settings settings = Settings::Defaults();
  bool echoLog = false;
};

// One game on one save: the outside services, and the application run
// (context + host) on top of them, which a restart replaces.
class GameSession {
 public:
  static std::unique_ptr<GameSession> Create(SessionOptions options, const TypeRegistry& types,
                                             std::string& error);
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  // Loads the scene and runs the creation and scene-start steps. On errors
  // nothing was loaded and nothing ran.
  std::vector<std::string> Start();
  bool started() const { return started_; }
  bool live() const { return started_ && !host_->quit(); }
  void Frame();
  void Pause(bool paused);
  void Quit();
  // A scene load within the same application run.
  std::vector<std::string> Reload();
  // A new application run on the same store and clock (quits first).
  std::vector<std::string> Restart();

  // The host record that keeps the player's choice of culture.
  static constexpr const char* kCultureRecord = "culture";
  // The languages a player may choose ("en", "ru"): those with a locale
  // table beside the scene and a culture that speaks them.
  const std::vector<std::string>& Languages() const { return languages_; }
  // The current culture's language ("en" for en-US).
  std::string Language() const;
  // The next Restart() runs in the language's culture and locale table; the
  // run that is going on keeps its own until it quits. The save keeps the
  // choice for later starts. False with the reason when there is no such
  // language or its table does not read.
  bool ChooseLanguage(std::string_view language, std::string& error);

  Host& host() { return *host_; }
  Scene& scene() { return host_->scene(); }
  AppContext& app() { return *app_; }
  const SessionOptions& options() const { return options_; }

  Store& store() { return *store_; }
  const Clock& clock() const { return *clock_; }
  ManualClock* manualClock() { return manualClock_.get(); }
  const Culture& culture() const { return *culture_; }
  LogBuffer& log() { return log_; }
  AnalyticsSink& analytics() { return analytics_; }
  ScriptedHttpClient* scriptedHttp() { return scriptedHttp_.get(); }
  SimulatedAdNetwork& ads() { return *ads_; }
  SandboxStore& purchases() { return *purchases_; }
  LocalNotificationService& notifications() { return *notifications_; }
  RecordingUrlOpener& urls() { return urls_; }
  MainThreadQueue& mainThread() { return queue_; }

 private:
  GameSession(SessionOptions options, const TypeRegistry& types);
  void NewRun();
  std::vector<std::string> LoadScene();
  // The culture's locale table (English when its language has none, empty
  // when neither is there); null with the reason when a table does not read.
  std::unique_ptr<LocaleTable> LoadLocale(const std::string& culture, std::string& error) const;

  SessionOptions options_;
  const TypeRegistry& types_;
  std::unique_ptr<Store> store_;
  HostRecords* records_ = nullptr;
  std::unique_ptr<Clock> systemClock_;
  std::unique_ptr<ManualClock> manualClock_;
  Clock* clock_ = nullptr;
  const Culture* culture_ = nullptr;
  std::unique_ptr<SeededRandom> random_;
  std::unique_ptr<LocaleTable> locale_;
  std::vector<std::string> languages_;
  // Chosen for the next run.
  const CultureInfo* nextCulture_ = nullptr;
  std::unique_ptr<LocaleTable> nextLocale_;
  LogBuffer log_;
  MainThreadQueue queue_;
  std::unique_ptr<HttpClient> http_;
  std::unique_ptr<ScriptedHttpClient> scriptedHttp_;
  RecordingUrlOpener urls_;
  std::unique_ptr<SimulatedAdNetwork> ads_;
  std::unique_ptr<SandboxStore> purchases_;
  std::unique_ptr<LocalNotificationService> notifications_;
  AnalyticsSink analytics_;
  std::unique_ptr<AppContext> app_;
  std::unique_ptr<Host> host_;
  bool started_ = false;
};

}  // namespace dulcora
