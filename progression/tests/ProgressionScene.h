// The progression tests run on the economy run with the production, shop
// and progression types added, on the fixture scenes in
// progression/tests/scenes.
#pragma once
#include <string>

#include "core/Wallet.h"
#include "core/tests/EconomyScene.h"
#include "core/tests/FixtureText.h"
#include "host/Animator.h"
#include "host/Button.h"
#include "host/GameObject.h"
#include "host/Text.h"
#include "presentation/PresentationComponents.h"
#include "production/ProductionComponents.h"
#include "progression/ProgressionComponents.h"
#include "shop/ShopComponents.h"

namespace dulcora {

// The text of a fixture scene, by its file name without ".json".
inline std::string ProgressionFixture(const std::string& name) {
  return FixtureText("progression", name);
}

// The scene text with the first occurrence of from replaced by to.
inline std::string With(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class ProgressionScene : public EconomyScene {
 protected:
  ProgressionScene() {
    RegisterProductionComponents(types);
    RegisterShopComponents(types);
    RegisterPresentationComponents(types);
    RegisterProgressionComponents(types);
  }

  void RunFixture(const std::string& name, const std::string& cultureName = "en-US") {
    Run(ProgressionFixture(name), cultureName);
  }
  // Frames covering that many seconds of real time at 60 frames a second.
  void Seconds(double seconds) { host->Steps(static_cast<int>(seconds * 60.0 + 0.5)); }
  void Press(const std::string& path) { EXPECT_EQ(host->Press(At(path)), "") << path; }
  // Why a press was refused, empty when it ran.
  std::string Refused(const std::string& path) { return host->Press(At(path)); }
  void Tap(const std::string& path) { EXPECT_EQ(host->Tap(At(path)), "") << path; }
  bool Shown(const std::string& path) { return At(path).activeInHierarchy(); }
  bool Interactable(const std::string& path) { return Get<Button>(path).interactable; }
  std::string TextOf(const std::string& path) { return Get<Text>(path).text; }
  std::vector<std::string> Fired(const std::string& path) {
    return Get<Animator>(path).TakeFiredTriggers();
  }
  Wallet& wallet() { return Get<Wallet>("/Wallet"); }
  double Money() { return wallet().GetMoney(); }
  // An application quit, the clock moved on while closed, and a new run.
  void Away(double seconds) {
    host->Quit();
    clock.Advance(seconds);
    Restart();
  }
};

}  // namespace dulcora
