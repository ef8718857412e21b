/*
 * Loads a scene with the attribution starter and a token setting, checks the recorded start and
 * the support object, then reloads to see the start repeated but the object not.
 */
#include "analytics/AdjustCustom.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/tests/EconomyScene.h"

namespace dulcora {
namespace {

class AdjustCustomTest : public EconomyScene {};

TEST_F(AdjustCustomTest, StartsTheAttributionServiceAtEverySceneStart) {
  std::string error;
  auto loaded = Settings::Load("", {"attribution.appToken=abcdef123456"}, error);
  ASSERT_TRUE(loaded) << error;
  settings = *loaded;
  Run(R"({"objects": [{"name": "Attribution", "components": [{"type": "AdjustCustom"}]}]})");
  // The record shows only the token's length: abcdef123456 has 12 characters.
  const nlohmann::json started = R"({"service":"attribution","name":"Start","values":{
      "appToken":"<len 12>","environment":"production","allowSuppressLogLevel":true,
      "logLevel":"info","sendInBackground":true}})"_json;
  EXPECT_EQ(Events(), std::vector<nlohmann::json>{started});
  EXPECT_TRUE(At("/AttributionSdk").activeInHierarchy());
  Reload();
  // Events returns what was recorded since the last call, so this one is the reload's own start.
  EXPECT_EQ(Events(), std::vector<nlohmann::json>{started});
  int supportObjects = 0;
  for (const auto& root : host->scene().roots())
    if (!root->destroyed() && root->name() == "AttributionSdk") ++supportObjects;
  EXPECT_EQ(supportObjects, 1);
}

}  // namespace
}  // namespace dulcora
