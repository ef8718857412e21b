// A small game run for the production tests: the real component types, an
// in-memory store that outlives restarts, seeded random numbers, a locale
// table, and the fixture scenes under production/tests/scenes.
#pragma once
#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/GameComponents.h"
#include "host/AnalyticsSink.h"
#include "host/Animator.h"
#include "host/AppContext.h"
#include "host/CultureInfo.h"
#include "host/Host.h"
#include "host/LocaleTable.h"
#include "host/LogBuffer.h"
#include "host/MemoryStore.h"
#include "host/SceneLoader.h"
#include "host/SeededRandom.h"
#include "host/Settings.h"
#include "host/TypeRegistry.h"
#include "production/ItemTranslate.h"
#include "production/ProductionComponents.h"

namespace dulcora {

// The text of a fixture scene, by its file name without ".json".
inline std::string FixtureScene(const std::string& name) {
  const std::string path =
      std::string(DULCORA_SOURCE_DIR) + "/production/tests/scenes/" + name + ".json";
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The scene text with every occurrence of from replaced by to (a variant of a fixture).
inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  for (; at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

class ProductionScene : public ::testing::Test {
 protected:
  ProductionScene() {
    RegisterHostComponents(types);
    RegisterGameComponents(types);
    RegisterProductionComponents(types);
  }
  ~ProductionScene() override {
    host.reset();
    app.reset();
  }

  // A new application run on the same store; the scene is loaded and started.
  void Run(const std::string& sceneJson) {
    if (host) host->Quit();
    host.reset();
    app.reset();
    scene = sceneJson;
    Services s;
    s.store = &store;
    s.culture = CultureInfo::Find("en-US");
    s.random = &random;
    s.localization = &locale;
    s.log = &log;
    s.designEvents = &analytics;
    s.attribution = &analytics;
    s.social = &analytics;
    s.publisher = &analytics;
    s.analytics = &analytics;
    s.settings = &settings;
    app = std::make_unique<AppContext>(s);
    host = std::make_unique<Host>(*app);
    SceneLoader loader(types);
    const auto errors = loader.LoadText(scene, "test.json", host->scene());
    ASSERT_TRUE(errors.empty()) << errors.front();
    host->scene().Start();
  }
  void RunFixture(const std::string& name) { Run(FixtureScene(name)); }
  void Restart() { Run(scene); }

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
  // Taps must be accepted by the host.
  void Tap(const std::string& path) { ASSERT_EQ(host->Tap(At(path)), "") << path; }
  void Frames(int n) { host->Steps(n); }
  // Frames until the condition holds, at most limit; false if it never did.
  template <class F>
  bool FramesUntil(F condition, int limit = 3000) {
    for (int i = 0; i < limit; ++i) {
      if (condition()) return true;
      host->Step();
    }
    return condition();
  }

  // The products in the scene (copies and placed ones), in tree order.
  std::vector<ItemTranslate*> Products() {
    return host->scene().FindObjectsOfType<ItemTranslate>();
  }
  // Triggers an animator fired since the last look.
  std::vector<std::string> Fired(const std::string& path) {
    return Get<Animator>(path).TakeFiredTriggers();
  }
  std::vector<nlohmann::json> Events() {
    std::vector<nlohmann::json> out;
    for (const auto& e : analytics.TakeNew()) out.push_back(AnalyticsSink::ToJson(e));
    return out;
  }

  TypeRegistry types;
  MemoryStore store;
  SeededRandom random{1};
  LocaleTable locale{std::map<std::string, std::string>{{"Level", "Lvl"}}};
  LogBuffer log;
  AnalyticsSink analytics;
  Settings settings = Settings::Defaults();
  std::string scene;
  std::unique_ptr<AppContext> app;
  std::unique_ptr<Host> host;
};

}  // namespace dulcora
