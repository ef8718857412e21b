#include "app/GameSession.h"

#include <algorithm>
#include <filesystem>

#include "host/SceneLoader.h"
#include "services/CultureInfo.h"
#include "services/MemoryStore.h"
#include "services/SqliteStore.h"
#include "services/SystemClock.h"
// HTTP through libcurl natively, through the browser's fetch in WebAssembly.
#ifdef __EMSCRIPTEN__
#include "services/FetchHttpClient.h"
#else
#include "services/CurlHttpClient.h"
#endif

namespace dulcora {
namespace {

std::string LanguageOf(std::string_view culture) {
  return std::string(culture.substr(0, culture.find('-')));
}

// Locale tables sit beside the scene: locale/<language>.json.
std::filesystem::path LocaleDir(const std::string& scenePath) {
  return std::filesystem::path(scenePath).parent_path() / "locale";
}

}  // namespace

GameSession::GameSession(SessionOptions options, const TypeRegistry& types)
    : options_(std::move(options)), types_(types), log_(options_.echoLog) {}

GameSession::~GameSession() {
  // The run goes first: its components still talk to the services.
  host_.reset();
  app_.reset();
}

std::unique_ptr<GameSession> GameSession::Create(SessionOptions options, const TypeRegistry& types,
                                                 std::string& error) {
  std::unique_ptr<GameSession> s(new GameSession(std::move(options), types));
  const SessionOptions& o = s->options_;

  if (o.savePath.empty()) {
    auto memory = std::make_unique<MemoryStore>();
    s->records_ = memory.get();
    s->store_ = std::move(memory);
  } else {
    auto sqlite = SqliteStore::Open(o.savePath, error);
    if (!sqlite) return nullptr;
    s->records_ = sqlite.get();
    s->store_ = std::move(sqlite);
  }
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
  if (o.clockStart) {
    s->manualClock_ = std::make_unique<ManualClock>(*o.clockStart);
    s->clock_ = s->manualClock_.get();
  } else {
    s->systemClock_ = std::make_unique<SystemClock>();
    s->clock_ = s->systemClock_.get();
  }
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
#ifdef __EMSCRIPTEN__
    using PlatformHttpClient = FetchHttpClient;
#else
    using PlatformHttpClient = CurlHttpClient;
#endif
    s->http_ =
        std::make_unique<PlatformHttpClient>(s->queue_, cfg.GetDouble("http.timeoutSeconds"));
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
  s->NewRun();
  return s;
}

void GameSession::NewRun() {
  host_.reset();
  app_.reset();
  Services sv;
  sv.store = store_.get();
  sv.clock = clock_;
  sv.culture = culture_;
  sv.random = random_.get();
  sv.localization = locale_.get();
  sv.http = scriptedHttp_ ? static_cast<HttpClient*>(scriptedHttp_.get()) : http_.get();
  sv.urls = &urls_;
  sv.ads = ads_.get();
  sv.purchases = purchases_.get();
  sv.notifications = notifications_.get();
  sv.designEvents = &analytics_;
  sv.attribution = &analytics_;
  sv.social = &analytics_;
  sv.publisher = &analytics_;
  sv.analytics = &analytics_;
  sv.log = &log_;
  sv.settings = &options_.settings;
  sv.tick = [this](double realSeconds) {
    queue_.Drain();
    ads_->Tick(realSeconds);
    purchases_->Tick(realSeconds);
    analytics_.Tick(realSeconds);
  };
  app_ = std::make_unique<AppContext>(sv);
  host_ = std::make_unique<Host>(*app_, options_.timing);
  started_ = false;
}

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

std::vector<std::string> GameSession::LoadScene() {
  SceneLoader loader(types_);
  return loader.LoadFile(options_.scenePath, host_->scene());
}

std::vector<std::string> GameSession::Start() {
  if (started_) return {};
  auto errors = LoadScene();
  if (!errors.empty()) return errors;
  started_ = true;
  host_->scene().Start();
  return {};
}

void GameSession::Frame() {
  if (manualClock_) manualClock_->Advance(1.0 / static_cast<double>(options_.timing.frameRate));
  host_->Step();
}

void GameSession::Pause(bool paused) {
  host_->Pause(paused);
}

void GameSession::Quit() {
  if (started_) host_->Quit();
  store_->Commit();
}

std::vector<std::string> GameSession::Reload() {
  Scene& scene = host_->scene();
  scene.UnloadNonPersistent();
  scene.ReclaimDestroyed();
  auto errors = LoadScene();
  if (!errors.empty()) return errors;
  scene.Start();
  return {};
}

std::vector<std::string> GameSession::Restart() {
  if (live()) Quit();
  // The quit event ran in the old language; the new one starts with the run.
  if (nextLocale_) {
    culture_ = nextCulture_;
    options_.culture = std::string(nextCulture_->Name());
    locale_ = std::move(nextLocale_);
    purchases_->SetCulture(options_.culture);
  }
  ads_->Reset();
  notifications_->Reset();
  NewRun();
  return Start();
}

std::string GameSession::Language() const {
  return LanguageOf(culture_->Name());
}

bool GameSession::ChooseLanguage(std::string_view language, std::string& error) {
  if (std::find(languages_.begin(), languages_.end(), language) == languages_.end()) {
    error = "there is no language \"" + std::string(language) + "\"; there are";
    for (const std::string& l : languages_) error += " " + l;
    return false;
  }
  // Every language listed has a culture: the first one that speaks it.
  const CultureInfo* culture = nullptr;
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
