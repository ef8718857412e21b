#include "core/PlayerData.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/tests/EconomyScene.h"

namespace dulcora {
namespace {

// Stands in for the factory line purchase: notes what it can see when the
// player data asks it to check the lines.
class FactoryManagerStandIn final : public Component {
 public:
  static constexpr std::string_view kTypeName = "FactoryManager";
  std::string_view TypeName() const override { return kTypeName; }
  std::shared_ptr<Component> MakeEmpty() const override {
    return std::make_shared<FactoryManagerStandIn>();
  }
  void Ops(OpBinder& b) override { b("CheckFactory", &FactoryManagerStandIn::CheckFactory); }
  // Reads the store and not the player's field, so a noted 1 proves that the new level was saved
  // before this call.
  void CheckFactory() { savedLevels.push_back(app().services().store->GetInt("_level")); }
  std::vector<int> savedLevels;
};

constexpr const char* kPlayerDataScene = R"({"objects": [
  {"name": "Player", "components": [{"type": "PlayerData"}]},
  {"name": "Factories", "components": [{"type": "FactoryManager"}]}]})";

class PlayerDataTest : public EconomyScene {
 protected:
  // The base constructor has already registered the game's types, so this registration comes after
  // them; the tests need the scene's "FactoryManager" to be this class.
  PlayerDataTest() { types.Register<FactoryManagerStandIn>(); }
  PlayerData& player() { return Get<PlayerData>("/Player"); }
};

TEST_F(PlayerDataTest, ANewGameIsAtTheFirstLevelWithNoLineBought) {
  Run(kPlayerDataScene);
  EXPECT_EQ(player().GetLevel(), 0);
  EXPECT_EQ(player().CountOpenedFactory(), 0);
  EXPECT_EQ(Log(), (std::vector<std::string>{"FACTORY COUNTER 0"}));
  EXPECT_EQ(player()._factoryManager.get(), &At("/Factories"));
}

TEST_F(PlayerDataTest, ALevelUpIsSavedAndReportedBeforeTheLinesAreChecked) {
  Run(kPlayerDataScene);
  // Takes out the events sent during the start, so the comparison below sees only those of the
  // level up.
  Events();
  player().UpgradeLevel();
  EXPECT_EQ(player().GetLevel(), 1);
  EXPECT_EQ(store.GetInt("_level"), 1);
  EXPECT_EQ(Get<FactoryManagerStandIn>("/Factories").savedLevels, std::vector<int>{1});
  // The saved level counts from 0 and the reported one from 1, so a saved 1 goes out as 2. The
  // order of the events is compared too.
  const std::vector<nlohmann::json> expected = {
      R"({"service":"design","name":"NewDesignEvent","values":{"name":"LevelUp","value":2.0}})"_json,
      R"({"service":"publisher","name":"SetPlayerLevel","values":{"level":2}})"_json,
      R"({"service":"publisher","name":"LevelComplete","values":{"level":2,"attempt":1,
          "score":null,"reward":null,"levelCollection1":"","levelCollection2":"",
          "missionType":"","missionName":"","extraData":{}}})"_json,
  };
  EXPECT_EQ(Events(), expected);
  Restart();
  EXPECT_EQ(player().GetLevel(), 1);
}

TEST_F(PlayerDataTest, ABoughtLineStaysBoughtAfterARestart) {
  Run(kPlayerDataScene);
  // Entries count from 0, so 2 marks the third of five lines. With five entries the last index is
  // 4, and 5 and -1 must leave neither a mark nor a key.
  player().BuyFactoryData(2);
  player().BuyFactoryData(5);   // no such entry
  player().BuyFactoryData(-1);  // nor this
  Restart();
  EXPECT_EQ(player()._openedFactoryLine, (std::array<std::int32_t, 5>{0, 0, 1, 0, 0}));
  EXPECT_EQ(player().CountOpenedFactory(), 1);
  EXPECT_EQ(player()._openFactoryCounter, 1);
  EXPECT_FALSE(store.HasKey("_openedFactoryLine5"));
  EXPECT_FALSE(store.HasKey("_openedFactoryLine-1"));
}

TEST_F(PlayerDataTest, WithoutAFactoryManagerALevelUpStillHappens) {
  Run(R"({"objects": [{"name": "Player", "components": [{"type": "PlayerData"}]},
    {"name": "Off", "active": false, "components": [{"type": "FactoryManager"}]}]})");
  EXPECT_EQ(player()._factoryManager.get(), nullptr);  // inactive objects are not found
  player().UpgradeLevel();
  EXPECT_EQ(store.GetInt("_level"), 1);
}

}  // namespace
}  // namespace dulcora
