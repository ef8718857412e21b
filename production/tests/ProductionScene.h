// The shared game run with what the production tests add: the fixture scenes
// under production/tests/scenes, taps that must be accepted, and waits.
#pragma once
#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/GameComponents.h"
#include "core/tests/EconomyScene.h"
#include "host/Animator.h"
#include "host/AppContext.h"
#include "host/Host.h"
#include "host/SceneLoader.h"
#include "host/TypeRegistry.h"
#include "production/ItemTranslate.h"
#include "production/ProductionComponents.h"
#include "services/AnalyticsSink.h"
#include "services/CultureInfo.h"
#include "services/LocaleTable.h"
#include "services/LogBuffer.h"
#include "services/MemoryStore.h"
#include "services/SeededRandom.h"
#include "services/Settings.h"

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

class ProductionScene : public EconomyScene {
 protected:
  ProductionScene() {
    RegisterProductionComponents(types);
    locale = LocaleTable(std::map<std::string, std::string>{{"Level", "Lvl"}});
  }

  void RunFixture(const std::string& name) { Run(FixtureScene(name)); }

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
};

}  // namespace dulcora
