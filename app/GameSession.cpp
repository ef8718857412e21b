/*
 * Builds one game on one save and replaces its application run on demand. Create checks the scene
 * and locale files, opens the store, settles culture, clock and outside services, and ends in
 * NewRun, which wires them into a fresh context and host. Start then loads the scene into that
 * host, and Frame steps it. Store, clock, random generator and services belong to the session and
 * outlive a run, while context and host are rebuilt by each Restart. After a frame, a pause or a
 * quit, CheckSave compares the database's last error with the remembered problem.
 */
#include "app/GameSession.h"

#include <algorithm>
#include <filesystem>

#include "app/ServiceWiring.h"
#include "host/SceneLoader.h"
#include "services/CultureInfo.h"
#include "services/JsonFile.h"
#include "services/MemoryStore.h"
#include "services/SaveLock.h"
#include "services/SqliteStore.h"
#include "services/SystemClock.h"
// HTTP through libcurl natively, through the browser's fetch in WebAssembly.
#ifdef __EMSCRIPTEN__
#include "services/FetchHttpClient.h"
#include "services/TimeServerFallback.h"
#else
#include "services/CurlHttpClient.h"
#endif

namespace dulcora {
namespace {

// "en-US" gives "en". A name without a hyphen comes back whole, since find then returns npos and
// substr takes everything.
std::string LanguageOf(std::string_view culture) {
  return std::string(culture.substr(0, culture.find('-')));
}

// Locale tables sit beside the scene: locale/<language>.json.
std::filesystem::path LocaleDir(const std::string& scenePath) {
  // "scenes/main.json" gives "scenes/locale"; a bare file name has an empty parent, so the result
  // is "locale" under the working directory.
  return std::filesystem::path(scenePath).parent_path() / "locale";
}

}  // namespace

GameSession::GameSession(SessionOptions options, const TypeRegistry& types)
    : options_(std::move(options)), types_(types), log_(options_.echoLog) {}

GameSession::~GameSession() {
  // The run goes first: its components still talk to the services.
  host_.reset();
  // The host was built on a reference to the context, so the context has to go after it.
  app_.reset();
}

// Returns null with the reason in error. A session that fails halfway is destroyed by its
// unique_ptr, so whatever it had opened is released with it.
std::unique_ptr<GameSession> GameSession::Create(SessionOptions options, const TypeRegistry& types,
                                                 std::string& error) {
  std::unique_ptr<GameSession> s(new GameSession(std::move(options), types));
  // A reference into the session's own options, not a copy: when the saved culture replaces
  // options_.culture below, the later reads of o.culture see the new value.
  const SessionOptions& o = s->options_;
  if (!o.logPath.empty() && !s->log_.SetFile(o.logPath, error)) return nullptr;

  // A scene or locale table that does not read stops the start before the
  // save is opened, so a bad file never leaves a new save behind.
  if (!JsonFile::Read(o.scenePath, error)) return nullptr;
  // The tables loaded here are dropped again; this pass only proves that each one present can be
  // read. A missing table is no error.
  for (const std::string& name : CultureInfo::Names()) {
    const auto file = LocaleDir(o.scenePath) / (LanguageOf(name) + ".json");
    if (std::filesystem::exists(file) && !LocaleTable::Load(file.string(), error)) return nullptr;
  }

  if (o.savePath.empty()) {
    auto memory = std::make_unique<MemoryStore>();
    // records_ is a second, non-owning view of the object that store_ owns. It is taken before the
    // move, which leaves `memory` null.
    s->records_ = memory.get();
    s->store_ = std::move(memory);
  } else {
    // The lock first, so a second game on the save stops before it reads it.
    std::string lockError;
    // Separates the two ways of getting no lock: in use ends the start at once, anything else
    // waits until the store has had its try.
    bool inUse = false;
    s->lock_ = SaveLock::Acquire(o.savePath, lockError, inUse);
    if (inUse) {
      error = lockError;
      return nullptr;
    }
    // Any other trouble with the lock file (no such directory, say) the store
    // explains better; a save that opens all the same is refused for it.
    auto sqlite = SqliteStore::Open(o.savePath, error);
    if (!sqlite) {
      if (s->lock_) s->lock_->Abandon();
      return nullptr;
    }
    if (s->lock_ == nullptr) {
      error = lockError;
      return nullptr;
    }
    // Set only for a save on disk. With the in-memory store it stays null, and CheckSave returns
    // at once.
    s->sqlite_ = sqlite.get();
    s->records_ = sqlite.get();
    s->store_ = std::move(sqlite);
  }
  // Runs on the opened store before the culture record is read, so a culture record it writes
  // already counts for this start.
  if (o.prepareStore && !o.prepareStore(*s->store_, *s->records_, error)) return nullptr;
  // A record that names no culture we have is passed over, not fatal: the
  // game still starts, in the culture of the settings.
  if (o.savedCulture) {
    const auto saved = s->records_->GetRecord(kCultureRecord);
    if (saved && CultureInfo::Find(*saved) != nullptr) s->options_.culture = *saved;
  }
  s->culture_ = CultureInfo::Find(o.culture);
  if (s->culture_ == nullptr) {
    error = "unknown culture " + o.culture;
    return nullptr;
  }
  // With a start time, manualClock_ is set and clock_ points at it. Otherwise manualClock_ stays
  // null, which manualClock() passes on to its callers.
  if (o.clockStart) {
    s->manualClock_ = std::make_unique<ManualClock>(*o.clockStart);
    s->clock_ = s->manualClock_.get();
  } else {
    s->systemClock_ = std::make_unique<SystemClock>();
    s->clock_ = s->systemClock_.get();
  }
  // Made once per session, so a Restart goes on with the same generator instead of seeding it
  // again.
  s->random_ = std::make_unique<SeededRandom>(o.seed);
  s->locale_ = s->LoadLocale(o.culture, error);
  if (!s->locale_) return nullptr;
  for (const std::string& name : CultureInfo::Names()) {
    const std::string language = LanguageOf(name);
    if (std::filesystem::exists(LocaleDir(o.scenePath) / (language + ".json")))
      s->languages_.push_back(language);
  }

  if (o.scripted) {
    s->scriptedHttp_ = std::make_unique<ScriptedHttpClient>(s->queue_);
    s->ads_ = std::make_unique<SimulatedAdNetwork>(SimulatedAdNetwork::Scripted());
    SandboxStore::Options iap;
    iap.mode = SandboxStore::Mode::Scripted;
    s->purchases_ = std::make_unique<SandboxStore>(SandboxStore::DefaultCatalog(), o.culture, iap);
  } else {
    const Settings& cfg = o.settings;
    // Exactly one of scriptedHttp_ and http_ is filled on every path; NewRun picks whichever it
    // finds.
    if (o.scriptedHttp) {
      s->scriptedHttp_ = std::make_unique<ScriptedHttpClient>(s->queue_);
    } else {
      const double timeout = cfg.GetDouble("http.timeoutSeconds");
#ifdef __EMSCRIPTEN__
      // In the browser the site that served the game tells the time when
      // there is no time server, or it does not answer.
      auto fetch = std::make_unique<FetchHttpClient>(s->queue_, timeout);
      // Taken before the move below empties `fetch`; the lambda needs the plain pointer to ask the
      // same client for the site's time.
      FetchHttpClient* site = fetch.get();
      std::unique_ptr<HttpClient> platform = std::make_unique<TimeServerFallback>(
          std::move(fetch), cfg.GetString("timeserver.url"),
          [site](std::function<void(const HttpResult&)> done) { site->GetSiteTime(std::move(done)); });
#else
      std::unique_ptr<HttpClient> platform = std::make_unique<CurlHttpClient>(s->queue_, timeout);
#endif
      s->http_ = std::make_unique<ObservedHttpClient>(std::move(platform));
    }
    SimulatedAdNetwork::Config ads;
    ads.loadLatencySeconds = cfg.GetDouble("ads.loadLatencySeconds");
    ads.fillRate = cfg.GetDouble("ads.fillRate");
    ads.displayFailureRate = cfg.GetDouble("ads.displayFailureRate");
    s->ads_ = std::make_unique<SimulatedAdNetwork>(SimulatedAdNetwork::Simulated(ads, *s->random_));
    SandboxStore::Options iap;
    iap.mode = SandboxStore::Mode::Simulated;
    iap.initLatencySeconds = cfg.GetDouble("iap.initLatencySeconds");
    s->purchases_ = std::make_unique<SandboxStore>(SandboxStore::DefaultCatalog(), o.culture, iap);
    if (const std::string fail = cfg.GetString("iap.failNext"); !fail.empty())
      s->purchases_->FailNextPurchase(fail);
  }
  s->notifications_ = std::make_unique<LocalNotificationService>(s->records_);
  // Comes last because it reads the pointers set above.
  s->NewRun();
  return s;
}

// Ends the old run, host before context, and builds a new one on the session's lasting services.
// The scene is not loaded here: started_ goes back to false and Start does the rest.
void GameSession::NewRun() {
  host_.reset();
  app_.reset();
  ServiceParts parts;
  parts.store = store_.get();
  parts.clock = clock_;
  parts.manualClock = manualClock_.get();
  // The run is given the address of displayCulture_, which stays the same; a new language only
  // changes the culture inside it.
  displayCulture_.SetInner(culture_);
  parts.culture = &displayCulture_;
  parts.random = random_.get();
  parts.localization = locale_.get();
  parts.http = scriptedHttp_ ? static_cast<HttpClient*>(scriptedHttp_.get()) : http_.get();
  parts.urls = &urls_;
  parts.ads = ads_.get();
  parts.purchases = purchases_.get();
  parts.notifications = notifications_.get();
  parts.analytics = &analytics_;
  parts.log = &log_;
  parts.settings = &options_.settings;
  parts.mainThread = &queue_;
  const Services sv = ServiceWiring::Wire(parts);
  app_ = std::make_unique<AppContext>(sv);
  host_ = std::make_unique<Host>(*app_, options_.timing);
  // The hook sees a complete context, but no scene has been loaded into the host yet.
  if (options_.onNewRun) options_.onNewRun(*app_);
  started_ = false;
}

// For "ru-RU" this tries ru.json, then en.json. Only a missing file leads on to English: a table
// that exists but does not read returns null.
std::unique_ptr<LocaleTable> GameSession::LoadLocale(const std::string& culture,
                                                     std::string& error) const {
  // English stands in for a language without a table.
  for (const std::string& name : {LanguageOf(culture), std::string("en")}) {
    const auto file = LocaleDir(options_.scenePath) / (name + ".json");
    if (!std::filesystem::exists(file)) continue;
    auto table = LocaleTable::Load(file.string(), error);
    if (!table) return nullptr;
    return std::make_unique<LocaleTable>(std::move(*table));
  }
  return std::make_unique<LocaleTable>(std::map<std::string, std::string>{});
}

// Scene text given in the options goes before the file; the path is still handed to the loader
// along with it.
std::vector<std::string> GameSession::LoadScene() {
  SceneLoader loader(types_);
  if (!options_.sceneText.empty())
    return loader.LoadText(options_.sceneText, options_.scenePath, host_->scene());
  return loader.LoadFile(options_.scenePath, host_->scene());
}

// An empty list means success, also when the session had already started. After errors started_
// stays false, so Start may be called again.
std::vector<std::string> GameSession::Start() {
  if (started_) return {};
  auto errors = LoadScene();
  if (!errors.empty()) return errors;
  // Set before the scene starts, so live() is already true for code that runs during the start
  // steps.
  started_ = true;
  host_->scene().Start();
  return {};
}

void GameSession::Frame() {
  host_->Step();
  CheckSave();
}

// Does nothing when HTTP is scripted, because http_ is null then.
void GameSession::ObserveHttp(std::function<void(const HttpResult&)> observer) {
  if (http_) http_->SetObserver(std::move(observer));
}

void GameSession::Pause(bool paused) {
  host_->Pause(paused);
  CheckSave();
}

// The commit follows the host's quit, so that what the quit event writes is included. It also runs
// when the scene never started.
void GameSession::Quit() {
  if (started_) host_->Quit();
  store_->Commit();
  CheckSave();
}

// Tries another commit only while a problem is on record; CheckSave then clears the problem if the
// commit worked.
void GameSession::KeepSaving() {
  if (saveProblem_.empty()) return;
  store_->Commit();
  CheckSave();
}

// Writes to the log only when the state changes. If saving fails for three frames and works in the
// fourth, the log gets one error line and one line of recovery.
void GameSession::CheckSave() {
  if (sqlite_ == nullptr) return;
  const std::string why = sqlite_->LastError();
  if (why.empty()) {
    if (!saveProblem_.empty()) log_.Write("saving works again: nothing was lost");
    saveProblem_.clear();
    return;
  }
  // The first problem's text is kept until saving works again, even if the reason changes
  // meanwhile.
  if (!saveProblem_.empty()) return;
  saveProblem_ = sqlite_->DiskFull() ? "progress is not being saved: the disk is full"
                                     : "progress is not being saved: " + why;
  log_.Write("error: " + saveProblem_ + " (" + why +
             "); the game keeps it in memory and saves it again every frame until it works");
}

// Keeps host, context and persistent objects, and leaves started_ alone. The old scene is unloaded
// before the new one is read, so after errors it is already gone.
std::vector<std::string> GameSession::Reload() {
  Scene& scene = host_->scene();
  scene.UnloadNonPersistent();
  scene.ReclaimDestroyed();
  auto errors = LoadScene();
  if (!errors.empty()) return errors;
  scene.Start();
  return {};
}

// The quit is skipped for a run that never started or has already quit, so no run gets its quit
// event twice.
std::vector<std::string> GameSession::Restart() {
  if (live()) Quit();
  // The quit event ran in the old language; the new one starts with the run.
  if (nextLocale_) {
    // nextLocale_ doubles as the flag for a pending change; the move below empties it, so the
    // change is applied once.
    culture_ = nextCulture_;
    options_.culture = std::string(nextCulture_->Name());
    locale_ = std::move(nextLocale_);
    purchases_->SetCulture(options_.culture);
  }
  // The ad network and the notifications outlive the run, so they are reset before the new run is
  // wired to them.
  ads_->Reset();
  notifications_->Reset();
  NewRun();
  return Start();
}

// Tells the language of the current run: after choosing "ru" in an English run this still says
// "en" until Restart.
std::string GameSession::Language() const {
  return LanguageOf(culture_->Name());
}

// The table is loaded before anything is stored, so a failure leaves an earlier pending choice and
// the saved record as they were.
bool GameSession::ChooseLanguage(std::string_view language, std::string& error) {
  if (std::find(languages_.begin(), languages_.end(), language) == languages_.end()) {
    error = "there is no language \"" + std::string(language) + "\"; there are";
    for (const std::string& l : languages_) error += " " + l;
    return false;
  }
  // Every language listed has a culture: the first one that speaks it.
  const CultureInfo* culture = nullptr;
  // languages_ was filled from these same names, so a language that passed the check above finds
  // its culture here.
  for (const std::string& name : CultureInfo::Names()) {
    if (LanguageOf(name) != language) continue;
    culture = CultureInfo::Find(name);
    break;
  }
  auto table = LoadLocale(std::string(culture->Name()), error);
  if (!table) return false;
  nextCulture_ = culture;
  nextLocale_ = std::move(table);
  records_->SetRecord(kCultureRecord, culture->Name());
  return true;
}

}  // namespace dulcora
