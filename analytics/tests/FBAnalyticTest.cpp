#include "analytics/FBAnalytic.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/tests/EconomyScene.h"

namespace dulcora {
namespace {

constexpr const char* kAnalyticScene = R"({"objects": [
  {"name": "Social", "components": [{"type": "FBAnalytic"}]}]})";

class FBAnalyticTest : public EconomyScene {
 protected:
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (const auto& e : Events())
      out.push_back(e["service"].get<std::string>() + "." + e["name"].get<std::string>());
    return out;
  }
};

TEST_F(FBAnalyticTest, StartsBothServicesAndActivatesOnceTheSdkIsUp) {
  Run(kAnalyticScene);
  // The design service is ready before any scene start, whatever the SDK does.
  EXPECT_EQ(Names(), (std::vector<std::string>{"social.Init", "design.Initialize"}));
  analytics.Tick(0);  // the SDK answers
  const std::vector<nlohmann::json> activated = {
      R"({"service":"social","name":"ActivateApp","values":{"initialized":true}})"_json};
  EXPECT_EQ(Events(), activated);
  // Already up in the next run: activated at once.
  Restart();
  EXPECT_EQ(Names(), (std::vector<std::string>{"social.ActivateApp", "design.Initialize"}));
}

TEST_F(FBAnalyticTest, AFailedInitialisationIsOnlyLogged) {
  analytics.FailNextInit();
  Run(kAnalyticScene);
  Events();
  analytics.Tick(0);
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(Log(), (std::vector<std::string>{"Failed to Initialize the social platform SDK"}));
}

TEST_F(FBAnalyticTest, AnAnswerAfterTheSceneIsGoneIsDropped) {
  Run(kAnalyticScene);
  Reload();  // the first object is gone; the second waits for the same answer
  Events();
  analytics.Tick(0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"social.ActivateApp"}));
}

}  // namespace
}  // namespace dulcora
