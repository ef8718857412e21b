/*
 * Runs scenes holding the recorder and checks both what its operations write to the analytics log
 * and which recorder object survives. The first test calls the operations by name through OpTable,
 * driven by a table of arguments and expected values. The second reloads scenes and then starts a
 * new run, following the registered instance.
 */
#include "analytics/AppMetEvents.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Wallet.h"
#include "core/tests/EconomyScene.h"
#include "host/OpTable.h"

namespace dulcora {
namespace {

constexpr const char* kAppMetScene = R"({"objects": [
  {"name": "Recorder", "components": [{"type": "AppMetEvents"}]}]})";

class AppMetEventsTest : public EconomyScene {};

TEST_F(AppMetEventsTest, EveryOperationRecordsItsParametersAndEmptiesThem) {
  struct Case {
    std::string op;
    std::vector<Json> args;
    Json values;
  };
  // JSON equality tells "3" from 3, so the table also pins down which parameters are text and
  // which, like level_loop, are numbers.
  const std::vector<Case> cases = {
      {"VideoAdsWatch",
       {"get_free_money", "watched"},
       {{"placement", "get_free_money"}, {"result", "watched"}}},
      {"ClickAdsWatch", {}, {{"placement", "click_ads"}}},
      {"IAP", {"cake_money_099"}, {{"inapp_id", "cake_money_099"}}},
      {"InterstitialAdsWatch", {"menu", "shown"}, {{"placement", "menu"}, {"result", "shown"}}},
      {"LevelStartEvent",
       {"normal", 3, 12, 2},
       {{"level_type", "normal"},
        {"level_number", "3"},
        {"level_count", "12"},
        {"level_loop", 2},
        {"level_random", "0"}}},
      {"LevelFinishEvent",
       {"normal", 3, "win", 12, 41.5, 2},
       {{"level_type", "normal"},
        {"level_number", "3"},
        {"level_count", "12"},
        {"level_loop", 2},
        {"level_random", "0"},
        {"result", "win"},
        {"time", "42"}}},
  };
  // The two cultures use different decimal signs but share one table, so the time text must not
  // depend on the culture.
  for (const std::string culture : {"en-US", "de-DE"}) {
    Run(kAppMetScene, culture);
    // Drains what the scene start recorded, so each case below sees its own event alone.
    Events();
    AppMetEvents& recorder = Get<AppMetEvents>("/Recorder");
    for (const Case& c : cases) {
      const OpResult r = OpTable::Call(recorder, c.op, c.args);
      ASSERT_TRUE(r.ok()) << c.op << ": " << r.error;
      // A parameter left behind here would turn up in the next case's values.
      EXPECT_TRUE(recorder.eventParameters.empty()) << c.op;
      const Json expected = {{"service", "recorder"}, {"name", c.op}, {"values", c.values}};
      EXPECT_EQ(Events(), std::vector<Json>{expected}) << c.op << " " << culture;
    }
  }
}

TEST_F(AppMetEventsTest, OneRecorderLivesThroughSceneLoadsAndLaterCopiesRemoveThemselves) {
  Run(kAppMetScene);
  AppMetEvents* first = AppMetEvents::Instance(*app);
  ASSERT_EQ(first, &Get<AppMetEvents>("/Recorder"));
  // The loader keeps the name of the kept object for itself, so the next
  // scene's copy goes by another name.
  const std::string next = R"({"objects": [
    {"name": "Copy", "components": [{"type": "AppMetEvents"}]},
    {"name": "Wallet", "components": [{"type": "Wallet"}]}]})";
  for (int load = 0; load < 2; ++load) {
    Reload(next);
    EXPECT_EQ(AppMetEvents::Instance(*app), first);
    // Comparing pointers shows that the survivor is the original object and not a copy that took
    // its place.
    EXPECT_EQ(host->scene().FindObjectsOfType<AppMetEvents>(), std::vector<AppMetEvents*>{first});
    EXPECT_EQ(host->scene().FindPath("/Copy"), nullptr);
    EXPECT_EQ(host->scene().FindObjectsOfType<Wallet>().size(), 1u);  // the rest was replaced
  }
  // A new application run has a recorder of its own.
  Run(kAppMetScene);
  // Compared with the new scene's recorder rather than with first, which belonged to the run
  // before.
  EXPECT_EQ(AppMetEvents::Instance(*app), &Get<AppMetEvents>("/Recorder"));
}

}  // namespace
}  // namespace dulcora
