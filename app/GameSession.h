#pragma once
#include <functional>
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
#include "services/ObservedHttpClient.h"
#include "services/NotationCulture.h"
#include "services/RecordingUrlOpener.h"
#include "services/SaveLock.h"
#include "services/SandboxStore.h"
#include "services/ScriptedHttpClient.h"
#include "services/SeededRandom.h"
#include "services/Settings.h"
#include "services/SimulatedAdNetwork.h"

namespace dulcora {

class CultureInfo;
class HostRecords;
class SqliteStore;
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
  // With simulated services: the HTTP answers scripted all the same (a replay
  // gives the recorded ones).
  bool scriptedHttp = false;
  // Fills the saved state before anything reads it (a replay starts from the
  // recorded one); false with the reason stops the session's creation.
  std::function<bool(Store&, HostRecords&, std::string&)> prepareStore;
  Settings settings = Settings::Defaults();
  // The game's diagnostic log: echoed to stderr, and/or appended to this file.
  bool echoLog = false;
  std::string logPath;
  // Set: the scene's JSON text, read instead of the file at scenePath (whose
  // folder still holds the locale tables). Simulations load an edited scene.
  std::string sceneText;
  // Runs on every new application run's context before its scene loads
  // (simulations set the balance tables here).
  std::function<void(AppContext&)> onNewRun;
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
  // The current locale table's terms: the page's own texts are among them.
  const LocaleTable& Locale() const { return *locale_; }
  // The next Restart() runs in the language's culture and locale table; the
  // run that is going on keeps its own until it quits. The save keeps the
  // choice for later starts. False with the reason when there is no such
  // language or its table does not read.
  bool ChooseLanguage(std::string_view language, std::string& error);

  // Whether progress reaches the save. A commit that fails (a full disk, an
  // I/O error) keeps every change in memory, and the next frame's commit, or
  // KeepSaving(), writes it again. Empty when the save is up to date or the
  // latest commit worked; else the text to show the player, as in
  // "progress is not being saved: the disk is full".
  const std::string& saveProblem() const { return saveProblem_; }
  // Tries the failed commit again (for the times no frame runs: paused, quit).
  void KeepSaving();
  // Notes the outcome of the latest commit: the log (and with it stderr in
  // the playable game) says when saving stops working and when it works again.
  void CheckSave();

  Host& host() { return *host_; }
  Scene& scene() { return host_->scene(); }
  AppContext& app() { return *app_; }
  const SessionOptions& options() const { return options_; }

  Store& store() { return *store_; }
  // Records of the host kept in the save beside the game's keys.
  HostRecords& records() { return *records_; }
  // How the game writes money from now on (the player's setting); labels
  // already written keep their text until the game writes them again.
  void SetNotation(MoneyNotation notation) { displayCulture_.SetNotation(notation); }
  const Clock& clock() const { return *clock_; }
  ManualClock* manualClock() { return manualClock_.get(); }
  // The culture the game reads and writes with, the player's notation in it.
  const Culture& culture() const { return displayCulture_; }
  LogBuffer& log() { return log_; }
  AnalyticsSink& analytics() { return analytics_; }
  ScriptedHttpClient* scriptedHttp() { return scriptedHttp_.get(); }
  // Told of every HTTP answer just before the game hears it; only where the
  // answers come from the network.
  void ObserveHttp(std::function<void(const HttpResult&)> observer);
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
  // Declared before the store: the lock outlives the open file.
  std::unique_ptr<SaveLock> lock_;
  std::unique_ptr<Store> store_;
  SqliteStore* sqlite_ = nullptr;
  std::string saveProblem_;
  HostRecords* records_ = nullptr;
  std::unique_ptr<Clock> systemClock_;
  std::unique_ptr<ManualClock> manualClock_;
  Clock* clock_ = nullptr;
  const Culture* culture_ = nullptr;
  NotationCulture displayCulture_;
  std::unique_ptr<SeededRandom> random_;
  std::unique_ptr<LocaleTable> locale_;
  std::vector<std::string> languages_;
  // Chosen for the next run.
  const CultureInfo* nextCulture_ = nullptr;
  std::unique_ptr<LocaleTable> nextLocale_;
  LogBuffer log_;
  MainThreadQueue queue_;
  std::unique_ptr<ObservedHttpClient> http_;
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
