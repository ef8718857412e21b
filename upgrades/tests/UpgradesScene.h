// The upgrade windows' tests run on the economy run with the production,
// logistics, shop and upgrade component types, on the fixture scenes in
// upgrades/tests/scenes.
#pragma once
#include <string>
#include <vector>

#include "core/Wallet.h"
#include "core/tests/EconomyScene.h"
#include "core/tests/FixtureText.h"
#include "host/Button.h"
#include "host/GameObject.h"
#include "host/Image.h"
#include "host/SoundSource.h"
#include "host/Text.h"
#include "logistics/LogisticsComponents.h"
#include "production/ProductionComponents.h"
#include "progression/GameUI.h"
#include "shop/ShopComponents.h"
#include "upgrades/UpgradesComponents.h"

namespace dulcora {

// The text of a fixture scene, by its file name without ".json".
inline std::string UpgradesFixture(const std::string& name) {
  return FixtureText("upgrades", name);
}

// The scene with one more root object in front of the others.
inline std::string WithRootObject(std::string scene, const std::string& object) {
  const std::string objects = "\"objects\": [";
  const std::size_t at = scene.find(objects);
  EXPECT_NE(at, std::string::npos);
  scene.insert(at + objects.size(), object + ",");
  return scene;
}

// The scene text with every occurrence of from replaced by to.
inline std::string WithReplaced(std::string text, const std::string& from, const std::string& to) {
  std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  for (; at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// A tutorial object standing at the given step.
inline std::string TutorialObject(int step) {
  return R"({"name": "Tutorial", "components": [{"type": "Tutorial", "fields": {"_steps": )" +
         std::to_string(step) + "}}]}";
}

class UpgradesScene : public EconomyScene {
 protected:
  UpgradesScene() {
    RegisterProductionComponents(types);
    RegisterLogisticsComponents(types);
    RegisterShopComponents(types);
    RegisterUpgradesComponents(types);
  }

  void RunFixture(const std::string& name) { Run(UpgradesFixture(name)); }

  // Presses must be run by the host.
  void Press(const std::string& path) { EXPECT_EQ(host->Press(At(path)), "") << path; }
  // Why a press was refused, empty when it ran.
  std::string Refused(const std::string& path) { return host->Press(At(path)); }
  bool Shown(const std::string& path) { return At(path).activeInHierarchy(); }
  std::string TextOf(const std::string& path) { return Get<Text>(path).text; }
  float Fill(const std::string& path) { return Get<Image>(path).fillAmount; }
  std::string Sprite(const std::string& path) { return Get<Image>(path).sprite; }
  double Money() { return Get<Wallet>("/Wallet").GetMoney(); }
  void SetMoney(double balance) { Get<Wallet>("/Wallet").SetMoney(balance - Money()); }
  // The picture the HUD lends a buy button for that state.
  std::string Picture(bool affordable) { return Get<GameUI>("/Hud").ButtonsStage(affordable); }
  // The clip the sound source of that object played last, and how often it played.
  std::string LastClip(const std::string& path) { return Get<SoundSource>(path).lastPlayed(); }
  int Plays(const std::string& path) { return Get<SoundSource>(path).playCount(); }
  // Names of the design events sent since the last look.
  std::vector<std::string> DesignEvents() {
    std::vector<std::string> names;
    for (const auto& e : Events())
      if (e.value("service", "") == "design") names.push_back(e["values"].value("name", ""));
    return names;
  }
  int SavedInt(const std::string& key) { return store.GetInt(key); }
};

}  // namespace dulcora
