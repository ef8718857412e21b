// The economy test run with the host's sandbox store in scripted mode, and a
// scene of the money packs: the purchaser, its window with five price labels,
// a loading panel and five buy buttons, the wallet, the HUD and the recorder.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/Wallet.h"
#include "core/tests/EconomyScene.h"
#include "host/Text.h"
#include "monetisation/MonetisationComponents.h"
#include "services/SandboxStore.h"

namespace dulcora {

inline const char* const kMoneyPackScene = R"({"objects": [
  {"name": "Recorder", "components": [{"type": "AppMetEvents"}]},
  {"name": "Wallet", "components": [{"type": "Wallet"}]},
  {"name": "Hud", "components": [{"type": "GameUI", "fields": {"MoneyDisplayText": "/Hud/Money"}}],
   "children": [{"name": "Money", "components": [{"type": "Text"}]}]},
  {"name": "Purchaser", "components": [{"type": "Purchaser"}]},
  {"name": "Packs", "components": [{"type": "PurchaseUI", "fields": {
     "_priceProductText": ["/Packs/Price0", "/Packs/Price1", "/Packs/Price2", "/Packs/Price3",
                           "/Packs/Price4"],
     "loadingWindow": "/Packs/Loading"}}],
   "children": [
     {"name": "Loading"},
     {"name": "Price0", "components": [{"type": "Text"}]},
     {"name": "Price1", "components": [{"type": "Text"}]},
     {"name": "Price2", "components": [{"type": "Text"}]},
     {"name": "Price3", "components": [{"type": "Text"}]},
     {"name": "Price4", "components": [{"type": "Text"}]},
     {"name": "Buy0", "components": [{"type": "Button", "fields": {"onClick": [
       {"target": "/Packs", "component": "PurchaseUI", "op": "Buy_Money_099"}]}}]},
     {"name": "Buy1", "components": [{"type": "Button", "fields": {"onClick": [
       {"target": "/Packs", "component": "PurchaseUI", "op": "Buy_Money_299"}]}}]},
     {"name": "Buy2", "components": [{"type": "Button", "fields": {"onClick": [
       {"target": "/Packs", "component": "PurchaseUI", "op": "Buy_Money_499"}]}}]},
     {"name": "Buy3", "components": [{"type": "Button", "fields": {"onClick": [
       {"target": "/Packs", "component": "PurchaseUI", "op": "Buy_Money_999"}]}}]},
     {"name": "Buy4", "components": [{"type": "Button", "fields": {"onClick": [
       {"target": "/Packs", "component": "PurchaseUI", "op": "Buy_Money_1999"}]}}]}]}]})";

class MoneyPackScene : public EconomyScene {
 protected:
  MoneyPackScene() { RegisterMonetisationComponents(types); }
  // The store must outlive the purchaser that listens to it.
  ~MoneyPackScene() override {
    host.reset();
    app.reset();
  }

  // The store is made at the first run, in that run's culture, and then
  // serves every later run, as the device's store does.
  void AddServices(Services& s) override {
    if (!iap) {
      SandboxStore::Options options;
      options.mode = SandboxStore::Mode::Scripted;
      options.platform = platform;
      iap = std::make_unique<SandboxStore>(catalog, std::string(s.culture->Name()), options);
    }
    s.purchases = iap.get();
    s.tick = [this, base = s.tick](double seconds) {
      base(seconds);
      iap->Tick(seconds);
    };
  }

  // Another device: a new store and an empty save, for the next Run.
  void NewDevice() {
    host.reset();
    app.reset();
    iap.reset();
    store = MemoryStore();
  }
  void InitOk() {
    std::string why;
    ASSERT_TRUE(iap->ScriptInitOk(why)) << why;
  }
  // Empty when the press ran, else why the host refused it.
  std::string Press(const std::string& path) { return host->Press(At(path)); }
  double Money() { return Get<Wallet>("/Wallet")._money; }
  bool LoadingShown() { return At("/Packs/Loading").activeSelf(); }
  std::vector<std::string> PriceLabels() {
    std::vector<std::string> out;
    for (int i = 0; i < 5; ++i) out.push_back(Get<Text>("/Packs/Price" + std::to_string(i)).text);
    return out;
  }

  std::vector<SandboxProduct> catalog = SandboxStore::DefaultCatalog();
  std::string platform = "Android";
  std::unique_ptr<SandboxStore> iap;
};

}  // namespace dulcora
