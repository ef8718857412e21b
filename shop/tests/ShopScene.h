// The shop's tests run on the economy run with the shop's component types
// added, on the fixture scenes in shop/tests/scenes.
#pragma once
#include <cmath>
#include <string>

#include "core/Wallet.h"
#include "core/tests/EconomyScene.h"
#include "core/tests/FixtureText.h"
#include "host/GameObject.h"
#include "host/Text.h"
#include "logistics/MainStorage.h"
#include "shop/ShopComponents.h"

namespace dulcora {

// The text of a fixture scene, by its file name without ".json".
inline std::string ShopFixture(const std::string& name) {
  return FixtureText("shop", name);
}

// The scene with one more root object in front of the others.
inline std::string WithRoot(std::string scene, const std::string& object) {
  const std::string objects = "\"objects\": [";
  const std::size_t at = scene.find(objects);
  EXPECT_NE(at, std::string::npos);
  scene.insert(at + objects.size(), object + ",");
  return scene;
}

// A tutorial object standing at the given step.
inline std::string TutorialAt(int step) {
  return R"({"name": "Tutorial", "components": [{"type": "Tutorial", "fields": {"_steps": )" +
         std::to_string(step) + "}}]}";
}

class ShopScene : public EconomyScene {
 protected:
  ShopScene() { RegisterShopComponents(types); }

  // Frames covering this much game time (at 60 frames a second).
  void Seconds(double seconds) {
    host->Steps(static_cast<int>(std::ceil(seconds * host->timing().frameRate - 1e-9)));
  }
  void Press(const std::string& path) {
    const std::string refused = host->Press(At(path));
    EXPECT_EQ(refused, "") << path;
  }
  // Why a press was refused, empty when it ran.
  std::string Refused(const std::string& path) { return host->Press(At(path)); }
  bool Shown(const std::string& path) { return At(path).activeInHierarchy(); }
  std::string TextOf(const std::string& path) { return Get<Text>(path).text; }
  double Money() { return Get<Wallet>("/Wallet").GetMoney(); }
  void Earn(double amount) { Get<Wallet>("/Wallet").SetMoney(amount); }
  MainStorage& Storage() { return Get<MainStorage>("/Storage"); }
  void Stock(int goods) { Storage().AddMainStorage(goods - Storage().MainStorages()); }
};

}  // namespace dulcora
