// A simulated player on the game scene: the same seed plays the same game,
// a balance override reaches the game it plays, and a casual player's breaks
// are offline time that pays on its return.
#include "app/Simulator.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/BalanceData.h"
#include "app/GameComponents.h"
#include "platform/Clock.h"
#include "host/TypeCatalog.h"
#include "host/TypeRegistry.h"

namespace dulcora {
namespace {

struct Played {
  Json summary;
  std::vector<Purchase> purchases;
  std::vector<Sample> samples;
};

Played Play(const std::string& persona, double seconds, const std::vector<std::string>& sets = {},
         double sessionMinutes = -1, double everyHours = -1) {
  TypeRegistry types;
  RegisterHostComponents(types);
  RegisterGameComponents(types);
  BalanceData balance;
  std::string error;
  EXPECT_TRUE(balance.Load(DULCORA_SOURCE_DIR "/scene/balance.json", error)) << error;
  for (const auto& s : sets) EXPECT_TRUE(balance.Set(s, error)) << error;
  SessionOptions s;
  s.scenePath = DULCORA_SOURCE_DIR "/scene/dulcora.json";
  s.clockStart = DateTime::ParseIso("2026-12-23T10:00:00");
  EXPECT_TRUE(balance.Prepare(s, error)) << error;
  SimulationOptions o;
  o.persona = *Persona::Named(persona);
  if (sessionMinutes >= 0) o.persona.sessionMinutes = sessionMinutes;
  if (everyHours >= 0) o.persona.everyHours = everyHours;
  o.seconds = seconds;
  Simulator sim(std::move(s), o, types);
  std::ostringstream err;
  EXPECT_EQ(sim.Run(err), 0) << err.str();
  return {sim.Summary(), sim.purchases(), sim.samples()};
}

TEST(Simulator, TheSameSeedPlaysTheSameGame) {
  const Played a = Play("attentive", 150), b = Play("attentive", 150);
  EXPECT_EQ(a.summary, b.summary);
  ASSERT_EQ(a.purchases.size(), b.purchases.size());
  for (std::size_t i = 0; i < a.purchases.size(); ++i) {
    EXPECT_EQ(a.purchases[i].what, b.purchases[i].what) << i;
    EXPECT_EQ(a.purchases[i].t, b.purchases[i].t) << i;
  }
  // It played: the tutorial, sales, the first line's manager, upgrades.
  const Json& m = a.summary["milestones"];
  EXPECT_TRUE(m.contains("first sale"));
  EXPECT_TRUE(m.contains("tutorial"));
  EXPECT_TRUE(m.contains("manager of line 1"));
  EXPECT_GT(a.purchases.size(), 10u);
  EXPECT_GT(a.summary["income"]["sales"].get<double>(), 0);
  EXPECT_EQ(a.samples.size(), 3u);  // minutes 0, 1 and 2
}

TEST(Simulator, EveryPersonaPlaysTheTutorialAndSells) {
  for (const char* persona : {"attentive", "casual", "idle", "optimiser", "ads", "payer"}) {
    const Played r = Play(persona, 60);
    EXPECT_TRUE(r.summary["milestones"].contains("tutorial")) << persona;
    EXPECT_GT(r.summary["income"]["sales"].get<double>(), 0) << persona;
  }
  EXPECT_EQ(Persona::Named("nobody"), nullptr);
}

TEST(Simulator, ABalanceOverrideChangesTheGameItPlays) {
  // The first line's manager priced out of reach, and a dearer first seller
  // upgrade from the game's own table.
  const Played r = Play("attentive", 150,
                     {"factoryManagerPrice.0=1000000", "game.shopBaseUpgradeCost.0=16"});
  EXPECT_FALSE(r.summary["milestones"].contains("manager of line 1"));
  ASSERT_FALSE(r.purchases.empty());
  EXPECT_EQ(r.purchases.front().what, "seller 1");
  EXPECT_EQ(r.purchases.front().price, 16);
}

TEST(Simulator, TheAdWatcherTakesTheWindowsAdOffers) {
  // Line 1's manager comes for an ad in its hire window rather than for its
  // price, and upgrades come the same way between purchases.
  const Played r = Play("ads", 300);
  EXPECT_TRUE(r.summary["milestones"].contains("manager of line 1 for an ad")) << r.summary.dump();
  for (const auto& b : r.purchases) EXPECT_NE(b.what, "manager of line 1");
  EXPECT_GT(r.summary["adsWatched"].get<int>(), 2);
}

TEST(Simulator, ThePayerBuysTheSmallestPackThatCoversTheNextPurchase) {
  // Right after the tutorial line 1's manager (250) is minutes of income
  // away: the payer buys the smallest pack that covers it in the shop's pack
  // window, then the manager, and no second pack within ten minutes.
  const Played r = Play("payer", 90);
  const Json& m = r.summary["milestones"];
  ASSERT_TRUE(m.contains("money pack 1500")) << r.summary.dump();
  EXPECT_EQ(m["manager of line 1"], m["money pack 1500"]);
  EXPECT_EQ(r.summary["packsBought"], 1);
  EXPECT_EQ(r.summary["income"]["packs"].get<double>(), 1500);
}

TEST(Simulator, ACasualPlayersBreakIsOfflineTimeThatPaysOnReturn) {
  // Two sessions of two and a half minutes (the first line's manager, who
  // earns while the player is away, comes in the first), an hour apart.
  const Played r = Play("casual", 3600 + 150, {}, 2.5, 1);
  EXPECT_EQ(r.summary["sessions"], 2);
  EXPECT_NEAR(r.summary["played"].get<double>(), 300, 2);
  EXPECT_GT(r.summary["income"]["offline"].get<double>(), 0);
  // The minutes away are sampled as such, with nothing earned in them.
  int away = 0;
  for (const auto& s : r.samples)
    if (s.limit == "away") {
      ++away;
      EXPECT_EQ(s.income.at("sales"), 0);
    }
  EXPECT_GT(away, 50);
}

}  // namespace
}  // namespace dulcora
