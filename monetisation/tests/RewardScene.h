// The economy test run with the rewarded-ad network in scripted mode, a URL
// opener that records what the game opens, and the ad settings, on the
// fixture scenes in monetisation/tests/scenes.
#pragma once
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/Wallet.h"
#include "core/tests/EconomyScene.h"
#include "host/GameObject.h"
#include "host/Text.h"
#include "logistics/LogisticsComponents.h"
#include "monetisation/MAXReward.h"
#include "monetisation/MonetisationComponents.h"
#include "presentation/PresentationComponents.h"
#include "production/ProductionComponents.h"
#include "progression/ProgressionComponents.h"
#include "services/RecordingUrlOpener.h"
#include "services/SimulatedAdNetwork.h"
#include "shop/ShopComponents.h"
#include "upgrades/UpgradesComponents.h"

namespace dulcora {

// The text of a fixture scene, by its file name without ".json".
inline std::string MonetisationFixture(const std::string& name) {
  const std::string path =
      std::string(DULCORA_SOURCE_DIR) + "/monetisation/tests/scenes/" + name + ".json";
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class RewardScene : public EconomyScene {
 protected:
  // Shaped as the real settings are, and like nothing else in the run.
  static constexpr const char* kSdkKey =
      "Tk3_rW9-qZ0aLm7yXb2vNc8sHd4fGj6pEo1uIt5kRl0wQe9zAx3Cv7Bn2Mm4Jh8Ug6Yf1Td5Sr9Pq3Oi7Lk2Wj";
  static constexpr const char* kAdUnit = "9f8e7d6c5b4a3210";
  static constexpr const char* kStorePage = "https://store.example/apps/sweet-promo";

  RewardScene() {
    RegisterProductionComponents(types);
    RegisterLogisticsComponents(types);
    RegisterShopComponents(types);
    RegisterUpgradesComponents(types);
    RegisterProgressionComponents(types);
    RegisterPresentationComponents(types);
    RegisterMonetisationComponents(types);
    std::string error;
    auto loaded = Settings::Load(
        "",
        {std::string("ads.sdkKey=") + kSdkKey, std::string("ads.rewardedAdUnitId=") + kAdUnit,
         std::string("ads.storePageUrl=") + kStorePage},
        error);
    EXPECT_TRUE(loaded.has_value()) << error;
    if (loaded) settings = *loaded;
  }
  // The network outlives every run, as the device's SDK does; the objects
  // that listen to it go first.
  ~RewardScene() override {
    host.reset();
    app.reset();
  }

  void AddServices(Services& s) override {
    // A new application run: the SDK starts over, uninitialised.
    ads.Reset();
    s.ads = &ads;
    s.urls = &urls;
    s.tick = [this, base = s.tick](double seconds) {
      base(seconds);
      ads.Tick(seconds);
    };
  }

  void RunFixture(const std::string& name = "rewards") { Run(MonetisationFixture(name)); }
  MAXReward& Reward() { return Get<MAXReward>("/Ads"); }

  // Frames covering that many seconds at 60 frames a second.
  void Seconds(double seconds) { host->Steps(static_cast<int>(seconds * 60.0 + 0.5)); }
  void Press(const std::string& path) { EXPECT_EQ(host->Press(At(path)), "") << path; }
  // Why a press was refused, empty when it ran.
  std::string Refused(const std::string& path) { return host->Press(At(path)); }
  bool Shown(const std::string& path) { return At(path).activeInHierarchy(); }
  std::string TextOf(const std::string& path) { return Get<Text>(path).text; }
  double Money() { return Get<Wallet>("/Wallet").GetMoney(); }

  // Frames until the close button shows (at most 20 seconds' worth); how many.
  int UntilCloseShown() {
    int frames = 0;
    while (!Shown("/Ads/Overlay/Close") && frames < 1200) {
      host->Step();
      ++frames;
    }
    EXPECT_TRUE(Shown("/Ads/Overlay/Close"));
    return frames;
  }
  // A reward control pressed, the whole video watched and closed.
  void Watch(const std::string& rewardControl) {
    Press(rewardControl);
    UntilCloseShown();
    Press("/Ads/Overlay/Close");
  }

  // The recorder's events since the last look, as (name, placement, result).
  std::vector<std::vector<std::string>> RecorderEvents() {
    std::vector<std::vector<std::string>> out;
    for (const auto& e : Events()) {
      if (e.value("service", "") != "recorder") continue;
      const auto& v = e["values"];
      std::vector<std::string> row{e.value("name", ""), v.value("placement", "")};
      if (v.contains("result")) row.push_back(v.value("result", ""));
      out.push_back(row);
    }
    return out;
  }

  void Ok(bool done, const std::string& why) { EXPECT_TRUE(done) << why; }
  void AdsInitialized() {
    std::string why;
    Ok(ads.ScriptInitialized(why), why);
  }
  void AdLoaded() {
    std::string why;
    Ok(ads.ScriptLoaded(why), why);
  }
  void AdLoadFailed() {
    std::string why;
    Ok(ads.ScriptLoadFailed(why), why);
  }
  void AdFailedToDisplay() {
    std::string why;
    Ok(ads.ScriptFailedToDisplay(why), why);
  }
  void AdHidden() {
    std::string why;
    Ok(ads.ScriptHidden(why), why);
  }
  // How many loads the game asked for since the last look (other calls dropped).
  int Loads() {
    int n = 0;
    for (const std::string& call : ads.TakeCalls())
      if (call == std::string("LoadRewardedAd ") + kAdUnit) ++n;
    return n;
  }

  SimulatedAdNetwork ads = SimulatedAdNetwork::Scripted();
  RecordingUrlOpener urls;
};

}  // namespace dulcora
