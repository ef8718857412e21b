// A small game run for the game's tests: the real component types, an
// in-memory store that outlives restarts, a culture that can change between
// runs, the analytics sink, a locale table, a seeded random generator, a
// local clock that moves with the frames and a scripted HTTP client.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/GameComponents.h"
#include "services/AnalyticsSink.h"
#include "host/AppContext.h"
#include "services/CultureInfo.h"
#include "host/Host.h"
#include "services/LocaleTable.h"
#include "services/LogBuffer.h"
#include "host/MainThreadQueue.h"
#include "services/ManualClock.h"
#include "services/ScriptedHttpClient.h"
#include "services/SeededRandom.h"
#include "services/MemoryStore.h"
#include "host/SceneLoader.h"
#include "services/Settings.h"
#include "host/TypeRegistry.h"

namespace dulcora {

// The wallet, the HUD with its money label and the player data.
inline const char* const kEconomyScene = R"({"objects": [
  {"name": "Wallet", "components": [{"type": "Wallet"}]},
  {"name": "Hud", "components": [{"type": "GameUI", "fields": {"MoneyDisplayText": "/Hud/Money"}}],
   "children": [{"name": "Money", "components": [{"type": "Text"}]}]},
  {"name": "Player", "components": [{"type": "PlayerData"}]}]})";

class EconomyScene : public ::testing::Test {
 protected:
  EconomyScene() {
    RegisterHostComponents(types);
    RegisterGameComponents(types);
  }
  ~EconomyScene() override {
    host.reset();
    app.reset();
  }

  // A new application run on the same store; the scene is loaded and started.
  void Run(const std::string& sceneJson = kEconomyScene, const std::string& cultureName = "en-US") {
    if (host) host->Quit();
    host.reset();
    app.reset();
    scene = sceneJson;
    culture = CultureInfo::Find(cultureName);
    ASSERT_NE(culture, nullptr) << cultureName;
    Services s;
    s.store = &store;
    s.culture = culture;
    s.log = &log;
    s.designEvents = &analytics;
    s.attribution = &analytics;
    s.social = &analytics;
    s.publisher = &analytics;
    s.analytics = &analytics;
    s.settings = &settings;
    s.localization = &locale;
    s.random = &random;
    s.clock = &clock;
    s.http = &http;
    s.tick = [this](double seconds) {
      queue.Drain();
      clock.Advance(seconds);
    };
    AddServices(s);
    app = std::make_unique<AppContext>(s);
    host = std::make_unique<Host>(*app);
    LoadAndStart();
  }
  // A fixture that needs more services (purchases, notifications) adds them
  // here; it is called for every new run, before the run starts.
  virtual void AddServices(Services& /*services*/) {}
  // The same scene again in a new run, optionally under another culture.
  void Restart(const std::string& cultureName = "") {
    Run(scene, cultureName.empty() ? std::string(culture->Name()) : cultureName);
  }
  // A scene load within the same run (of the same scene unless another is given).
  void Reload(const std::string& sceneJson = "") {
    host->scene().UnloadNonPersistent();
    host->scene().ReclaimDestroyed();
    if (!sceneJson.empty()) scene = sceneJson;
    LoadAndStart();
  }

  GameObject& At(const std::string& path) {
    GameObject* o = host->scene().FindPath(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  template <class T>
  T& Get(const std::string& path) {
    T* c = At(path).GetComponent<T>();
    EXPECT_NE(c, nullptr) << path;
    return *c;
  }
  std::vector<nlohmann::json> Events() {
    std::vector<nlohmann::json> out;
    for (const auto& e : analytics.TakeNew()) out.push_back(AnalyticsSink::ToJson(e));
    return out;
  }
  std::vector<std::string> Log() { return log.TakeNew(); }

  TypeRegistry types;
  MemoryStore store;
  LogBuffer log;
  AnalyticsSink analytics;
  Settings settings = Settings::Defaults();
  LocaleTable locale{std::map<std::string, std::string>{{"Level", "Level"}}};
  SeededRandom random{1};
  ManualClock clock{DateTime::FromCivil(2026, 12, 23, 10, 0, 0)};
  MainThreadQueue queue;
  ScriptedHttpClient http{queue};
  const Culture* culture = nullptr;
  std::string scene;
  std::unique_ptr<AppContext> app;
  std::unique_ptr<Host> host;

 private:
  void LoadAndStart() {
    SceneLoader loader(types);
    const auto errors = loader.LoadText(scene, "test.json", host->scene());
    ASSERT_TRUE(errors.empty()) << errors.front();
    host->scene().Start();
  }
};

}  // namespace dulcora
