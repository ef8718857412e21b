/*
 * Checks the sink through what it hands out: calls become entries, TakeNew returns them, and
 * ToJson gives the form that is compared. Further cases drive Init's delayed callback with Tick,
 * and read back the JSON lines file that two sinks write in turn. Each test builds its own sinks,
 * so only the file on disk could carry state from one run to the next.
 */
#include "services/AnalyticsSink.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace dulcora {
namespace {

using nlohmann::json;

std::vector<json> AsJson(const std::vector<AnalyticsSink::Entry>& entries) {
  std::vector<json> out;
  for (const AnalyticsSink::Entry& e : entries) out.push_back(AnalyticsSink::ToJson(e));
  return out;
}

TEST(AnalyticsSink, RecordsEveryServiceCallAsServiceNameAndValues) {
  AnalyticsSink sink;
  sink.Initialize();
  sink.NewDesignEvent("LevelUp", 2.0f);
  sink.GameStart();
  sink.SetPlayerLevel(2);
  // Score and reward are left unset here and must come out as null, while the next call's reward
  // of 0 must stay 0.
  sink.LevelComplete({.level = 2, .attempt = 1});
  sink.LevelComplete({.level = 3,
                      .attempt = 2,
                      .score = 10,
                      .reward = 0,
                      .levelCollection1 = "c1",
                      .missionName = "m",
                      .extraData = {{"k", "v"}}});
  sink.Record("recorder", "IAP", json{{"inapp_id", "cake_money_099"}});

  const std::vector<json> expected = {
      R"({"service":"design","name":"Initialize","values":{}})"_json,
      R"({"service":"design","name":"NewDesignEvent","values":{"name":"LevelUp","value":2.0}})"_json,
      R"({"service":"publisher","name":"GameStart","values":{}})"_json,
      R"({"service":"publisher","name":"SetPlayerLevel","values":{"level":2}})"_json,
      R"({"service":"publisher","name":"LevelComplete","values":{"level":2,"attempt":1,
          "score":null,"reward":null,"levelCollection1":"","levelCollection2":"",
          "missionType":"","missionName":"","extraData":{}}})"_json,
      R"({"service":"publisher","name":"LevelComplete","values":{"level":3,"attempt":2,
          "score":10,"reward":0,"levelCollection1":"c1","levelCollection2":"",
          "missionType":"","missionName":"m","extraData":{"k":"v"}}})"_json,
      R"({"service":"recorder","name":"IAP","values":{"inapp_id":"cake_money_099"}})"_json,
  };
  EXPECT_EQ(AsJson(sink.TakeNew()), expected);
  // TakeNew drains the sink: a second call finds nothing, and after one more event it returns that
  // event alone.
  EXPECT_TRUE(sink.TakeNew().empty());
  sink.GameStart();
  EXPECT_EQ(sink.TakeNew().size(), 1u);
}

TEST(AnalyticsSink, ADesignValueIsTheFloatWidenedNotTheDecimalItCameFrom) {
  AnalyticsSink sink;
  sink.NewDesignEvent("x", 1.3f);
  const json values = sink.TakeNew().at(0).values;
  // No float equals 1.3; the nearest one widens to exactly this double, so comparing with
  // EXPECT_EQ is sound.
  EXPECT_EQ(values["value"].get<double>(), 1.2999999523162842);
  EXPECT_NE(values["value"].get<double>(), 1.3);
}

TEST(AnalyticsSink, TheAttributionTokenIsMaskedToItsLength) {
  AnalyticsSink sink;
  const std::string token = "abc123def456";
  sink.Start({.appToken = token,
              .environment = "production",
              .allowSuppressLogLevel = true,
              .logLevel = "info",
              .sendInBackground = true});
  const AnalyticsSink::Entry entry = sink.TakeNew().at(0);
  EXPECT_EQ(entry.values, (json{{"appToken", "<len 12>"},
                                {"environment", "production"},
                                {"allowSuppressLogLevel", true},
                                {"logLevel", "info"},
                                {"sendInBackground", true}}));
  // Searches the whole serialized entry, so the token may not turn up in any other field either.
  EXPECT_EQ(AnalyticsSink::ToJson(entry).dump().find(token), std::string::npos);
}

TEST(AnalyticsSink, SocialInitCompletesOnTheNextTick) {
  AnalyticsSink sink;
  std::vector<bool> seen;
  // The callback records IsInitialized() as it runs, so `seen` shows both how often it ran and
  // what it could observe.
  sink.Init([&] { seen.push_back(sink.IsInitialized()); });
  EXPECT_TRUE(seen.empty());
  EXPECT_FALSE(sink.IsInitialized());
  sink.Tick(0.016);
  EXPECT_EQ(seen, std::vector<bool>{true});
  // A further tick must not run the callback again.
  sink.Tick(0.016);
  EXPECT_EQ(seen.size(), 1u);
  sink.ActivateApp();
  const std::vector<AnalyticsSink::Entry> entries = sink.TakeNew();
  // ASSERT rather than EXPECT, because the lines below index both entries and must not run on a
  // shorter vector.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].service, "social");
  EXPECT_EQ(entries[0].name, "Init");
  EXPECT_EQ(entries[1].name, "ActivateApp");
  EXPECT_EQ(entries[1].values, (json{{"initialized", true}}));
}

TEST(AnalyticsSink, FailNextInitLeavesTheSocialSdkDownForOneInit) {
  AnalyticsSink sink;
  // The failure is used up by the first Init: its callback still runs but sees false, and the
  // second sees true. Ticks of 0.0 show that completion needs a Tick call, not elapsed time.
  sink.FailNextInit();
  std::vector<bool> seen;
  sink.Init([&] { seen.push_back(sink.IsInitialized()); });
  sink.Tick(0.0);
  sink.Init([&] { seen.push_back(sink.IsInitialized()); });
  sink.Tick(0.0);
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST(AnalyticsSink, AppendsOneJsonLinePerEntry) {
  const std::filesystem::path file =
      std::filesystem::path(::testing::TempDir()) / "analytics_sink_test.jsonl";
  // The sink appends, so a file left by an interrupted run would push the line count past three.
  std::filesystem::remove(file);
  {
    AnalyticsSink sink(file);
    ASSERT_EQ(sink.FileError(), "");
    sink.GameStart();
  }
  {
    AnalyticsSink sink(file);  // a later run appends
    sink.SetPlayerLevel(4);
    // The byte 0xFF is never valid UTF-8, and nlohmann's dump throws on it by default. The entry
    // must still reach the file as a line that parses.
    sink.Record("x", "bad text", json{{"s", std::string("\xff")}});
  }
  std::ifstream in(file);
  std::vector<json> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["name"], "GameStart");
  EXPECT_EQ(lines[1]["values"]["level"], 4);
  EXPECT_EQ(lines[2]["service"], "x");
  std::filesystem::remove(file);

  // A path that cannot be opened is reported through FileError, yet events are still recorded in
  // memory for TakeNew.
  AnalyticsSink nowhere(std::filesystem::path("/nonexistent-dir/x.jsonl"));
  EXPECT_NE(nowhere.FileError(), "");
  nowhere.GameStart();
  EXPECT_EQ(nowhere.TakeNew().size(), 1u);
}

}  // namespace
}  // namespace dulcora
