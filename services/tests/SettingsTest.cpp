/*
 * Checks how settings are put together from built-in defaults, a JSON config file and key=value
 * overrides, with later sources winning. Values are checked against the type and range of their
 * key while loading, and a failure names where it came from. After loading, typed getters give the
 * real values, while Dump gives a printable copy with sensitive ones masked.
 */
#include "services/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace dulcora {
namespace {

using nlohmann::json;

// Writes the file and closes it before returning. Binary mode keeps the line breaks as given.
std::string WriteConfig(const std::string& name, const std::string& text) {
  const std::string path = (std::filesystem::path(::testing::TempDir()) / name).string();
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(SettingsTest, CommittedConfigLoadsWithPlaceholdersOfTheRightShape) {
  std::string error;
  // An empty path selects the committed config file and does not mean "no file".
  const auto settings = Settings::Load("", {}, error);
  ASSERT_TRUE(settings) << error;
  const auto matches = [](const std::string& value, const char* pattern) {
    // regex_match must cover the whole value, so a longer string that merely contains the pattern
    // fails.
    return std::regex_match(value, std::regex(pattern));
  };
  EXPECT_TRUE(matches(settings->GetString("ads.sdkKey"), "[A-Za-z0-9_-]{86}"));
  EXPECT_TRUE(matches(settings->GetString("ads.rewardedAdUnitId"), "[0-9a-f]{16}"));
  EXPECT_TRUE(matches(settings->GetString("ads.storePageUrl"), "https://[^ ]+"));
  EXPECT_TRUE(matches(settings->GetString("attribution.appToken"), "[a-z0-9]{12}"));
  // Everything else keeps its built-in default.
  EXPECT_EQ(settings->GetString("culture"), "en-US");
  EXPECT_EQ(settings->GetInt("server.port"), 8080);
  EXPECT_EQ(settings->GetDouble("iap.initLatencySeconds"), 0.5);
  EXPECT_EQ(settings->GetString("timeserver.url"), "http://127.0.0.1:8080/Date.php");
}

TEST(SettingsTest, OverridesParseAsJsonElseAsText) {
  struct Case {
    std::string override;
    std::string key;
    json expected;
  };
  const std::vector<Case> cases = {
      {"server.port=9000", "server.port", 9000},
      {"culture=fr-FR", "culture", "fr-FR"},
      {"server.host=10.0.0.2", "server.host", "10.0.0.2"},
      {"ads.rewardedAdUnitId=1234", "ads.rewardedAdUnitId", "1234"},  // text, not a number
      {"iap.failNext=\"quoted\"", "iap.failNext", "quoted"},
      {"iap.failNext=", "iap.failNext", ""},
      {"timeserver.url=http://h/t?a=b", "timeserver.url", "http://h/t?a=b"},
      {"ads.fillRate=0.25", "ads.fillRate", 0.25},
      {"ads.fillRate=1", "ads.fillRate", 1.0},  // an integer is a fine number
      {"random.seed=-7", "random.seed", -7},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto settings = Settings::Load("", {c.override}, error);
    ASSERT_TRUE(settings) << c.override << ": " << error;
    // The JSON library compares numbers by value, so an integer 1 and 1.0 count as equal here.
    EXPECT_EQ(settings->Dump()[c.key], c.expected) << c.override;
  }
}

TEST(SettingsTest, LaterSourcesWin) {
  const std::string path =
      WriteConfig("settings_layers.json",
                  R"({"server": {"port": 9001, "host": "example.org"}, "culture": "de-DE"})");
  std::string error;
  // The port goes from 9001 in the file to 9002 in the override. Of the two culture overrides the
  // last wins, giving it-IT. The nested server object in the file sets the same keys as dotted
  // names would.
  const auto settings =
      Settings::Load(path, {"server.port=9002", "culture=fr-FR", "culture=it-IT"}, error);
  ASSERT_TRUE(settings) << error;
  EXPECT_EQ(settings->GetInt("server.port"), 9002);
  EXPECT_EQ(settings->GetString("server.host"), "example.org");
  EXPECT_EQ(settings->GetString("culture"), "it-IT");
  EXPECT_EQ(settings->GetInt("time.frameRate"), 60);
  EXPECT_EQ(settings->GetString("ads.sdkKey"), "") << "a given file replaces the committed one";
}

TEST(SettingsTest, LoadErrorsNameTheFileAndTheKey) {
  struct Case {
    const char* file;  // config text; nullptr: a path that does not exist
    std::vector<std::string> overrides;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"{\n  \"culture\": \"en-US\",\n  \"server.port\": 80,,\n}",
       {},
       {"settings_case.json:3:21:"}},
      {nullptr, {}, {"settings_absent.json", "does not exist"}},
      {R"([1, 2])", {}, {"settings_case.json", "object"}},
      {R"({"server.prot": 80})", {}, {"settings_case.json", "'server.prot'", "unknown"}},
      {R"({"server.port": "80"})", {}, {"'server.port'", "integer", "string"}},
      {R"({"server": {"port": true}})", {}, {"'server.port'", "integer"}},
      {R"({"culture": 5})", {}, {"'culture'", "string"}},
      {R"({"ads.fillRate": 1.5})", {}, {"'ads.fillRate'", "between 0 and 1"}},
      {R"({"http.timeoutSeconds": 0})", {}, {"'http.timeoutSeconds'"}},
      {"{}", {"server.port=70000"}, {"override 'server.port=70000'", "'server.port'"}},
      {"{}", {"server.port=80.5"}, {"'server.port'", "integer"}},
      {"{}", {"time.frameRate=fast"}, {"'time.frameRate'", "integer", "string"}},
      {"{}", {"nope=1"}, {"'nope'", "unknown"}},
      {"{}", {"culture"}, {"override 'culture'", "key=value"}},
      {"{}", {"=1"}, {"key=value"}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // The cases share one file name, so each file must be written just before its own load.
    const std::string path =
        c.file != nullptr
            ? WriteConfig("settings_case.json", c.file)
            : (std::filesystem::path(::testing::TempDir()) / "settings_absent.json").string();
    std::string error;
    EXPECT_FALSE(Settings::Load(path, c.overrides, error)) << "case " << i;
    for (const std::string& part : c.expected) {
      EXPECT_NE(error.find(part), std::string::npos) << "case " << i << ": " << error;
    }
  }
}

TEST(SettingsTest, DumpMasksSecrets) {
  std::string error;
  const auto settings = Settings::Load("", {"server.token=hunter2"}, error);
  ASSERT_TRUE(settings) << error;
  const json dump = settings->Dump();
  EXPECT_EQ(dump["server.token"], "***");
  EXPECT_EQ(dump["ads.sdkKey"], "***");
  EXPECT_EQ(dump["attribution.appToken"], "***");
  // An ad unit id is not masked, so Dump still shows it as loaded.
  EXPECT_EQ(dump["ads.rewardedAdUnitId"], settings->GetString("ads.rewardedAdUnitId"));
  const std::string printed = dump.dump();
  EXPECT_EQ(printed.find("hunter2"), std::string::npos);
  EXPECT_EQ(printed.find(settings->GetString("ads.sdkKey")), std::string::npos);
  // Masking applies to the dump alone; the getter returns the real value.
  EXPECT_EQ(settings->GetString("server.token"), "hunter2");
}

TEST(SettingsTest, GettersRejectUnknownKeysAndOtherTypes) {
  const Settings settings = Settings::Defaults();
  // An integer setting may be read as a double, but not the reverse: GetInt on ads.fillRate
  // throws.
  EXPECT_EQ(settings.GetDouble("server.port"), 8080.0);
  EXPECT_EQ(settings.GetDouble("http.timeoutSeconds"), 10.0);
  EXPECT_THROW(settings.GetInt("culture"), std::logic_error);
  EXPECT_THROW(settings.GetInt("ads.fillRate"), std::logic_error);
  EXPECT_THROW(settings.GetBool("server.port"), std::logic_error);
  // std::out_of_range derives from std::logic_error, so this check is the narrower one: an unknown
  // key must be told apart from a wrong type.
  EXPECT_THROW(settings.GetString("no.such.key"), std::out_of_range);
}

}  // namespace
}  // namespace dulcora
