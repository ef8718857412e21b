/*
 * Runs the line storage in a scene and checks the box sprite for each amount, the taking of units,
 * the upper limit of the count and the hiring of the manager. The tests act through the storage's
 * own methods or the hire button, then compare the component, its neighbours and the saved keys.
 * Restarts show which state comes back from the store.
 */
#include "production/FactoryLineSeller.h"

#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "host/Image.h"
#include "host/Text.h"
#include "logistics/CarStorage.h"
#include "production/ItemsCreator.h"
#include "production/tests/ProductionScene.h"

namespace dulcora {
namespace {

class FactoryLineSellerTest : public ProductionScene {
 protected:
  FactoryLineSeller& storage() { return Get<FactoryLineSeller>("/Line0/Storage"); }
  std::string boxes() { return Get<Image>("/Line0/Storage/Boxes").sprite; }
};

TEST_F(FactoryLineSellerTest, TheBoxPileGrowsInFiveStepsAndComesBackAfterARestart) {
  // The counts sit on both sides of each change of sprite: 1 to 5, 6 to 20, 21 to 40, and 41
  // upwards. A negative count looks empty.
  const std::pair<int, const char*> cases[] = {
      {0, "boxes_empty"}, {1, "boxes_few"},   {5, "boxes_few"},
      {6, "boxes_some"},  {20, "boxes_some"}, {21, "boxes_many"},
      {40, "boxes_many"}, {41, "boxes_full"}, {-3, "boxes_empty"},
  };
  RunFixture("manual-staged");
  EXPECT_EQ(boxes(), "boxes_empty");
  for (const auto& [count, sprite] : cases) {
    SCOPED_TRACE(count);
    // AddStorageLine takes a difference, so the step from 41 to -3 adds -44.
    storage().AddStorageLine(count - storage().StorageLines());
    EXPECT_EQ(storage().StorageLines(), count);
    EXPECT_EQ(store.GetInt("storageLines0"), count);
    EXPECT_EQ(boxes(), sprite);
  }
  // The loop ended at -3, so adding 30 gives the 27 expected after the restart.
  storage().AddStorageLine(30);
  Restart();
  EXPECT_EQ(storage().StorageLines(), 27);
  EXPECT_EQ(boxes(), "boxes_many");
  Frames(1);
  EXPECT_EQ(Get<Text>("/Line0/Storage/Count").text, "27");
}

TEST_F(FactoryLineSellerTest, TakingUnitsLowersTheCountOnlyWhileThereAreAny) {
  RunFixture("manual-staged");
  storage().AddStorageLine(7);
  storage().UseStorageLine(5);
  EXPECT_EQ(storage().StorageLines(), 2);
  EXPECT_EQ(boxes(), "boxes_few");
  storage().UseStorageLine(2);
  EXPECT_EQ(boxes(), "boxes_empty");
  // With a fresh store, the key found below can only come from the next call.
  store = MemoryStore();  // the empty storage still saves its count
  storage().UseStorageLine(3);
  EXPECT_EQ(storage().StorageLines(), 0);
  EXPECT_TRUE(store.HasKey("storageLines0"));
  EXPECT_EQ(store.GetInt("storageLines0"), 0);
}

TEST_F(FactoryLineSellerTest, TheCountSaturatesInsteadOfWrapping) {
  RunFixture("manual-staged");
  constexpr int kMax = std::numeric_limits<int>::max();
  storage().AddStorageLine(kMax);
  // The second addition would overflow a plain int; the count has to stay at the maximum.
  storage().AddStorageLine(kMax);
  EXPECT_EQ(storage().StorageLines(), kMax);
  EXPECT_EQ(boxes(), "boxes_full");
}

TEST_F(FactoryLineSellerTest, HiringTheManagerSwitchesMachineAndTruckForGood) {
  RunFixture("manual-staged");
  EXPECT_FALSE(At("/Line0/Storage/Manager").activeSelf());
  EXPECT_TRUE(At("/Line0/Storage/HireButton").activeSelf());
  ASSERT_EQ(host->Press(At("/Line0/Storage/HireButton")), "");
  EXPECT_EQ(storage().LineAutomatic(), 1);
  EXPECT_EQ(Get<ItemsCreator>("/Line0/Machine").LineAutomatic(), 1);
  EXPECT_EQ(Get<CarStorage>("/Line0/Storage/Truck")._carAutomatic, 1);
  EXPECT_TRUE(At("/Line0/Storage/Manager").activeSelf());
  EXPECT_FALSE(At("/Line0/Storage/HireButton").activeSelf());
  // Storage, machine and truck each have a saved flag of their own, and one press has to set all
  // three.
  for (const char* key : {"_lineAutomatic0", "0_lineAutomaticCreator", "_carAutomatic0"})
    EXPECT_EQ(store.GetInt(key), 1) << key;

  Restart();
  EXPECT_EQ(storage().LineAutomatic(), 1);
  EXPECT_EQ(Get<ItemsCreator>("/Line0/Machine").LineAutomatic(), 1);
  EXPECT_TRUE(At("/Line0/Storage/Manager").activeSelf());
  EXPECT_FALSE(At("/Line0/Storage/HireButton").activeSelf());
  EXPECT_NE(host->Press(At("/Line0/Storage/HireButton")), "");  // hidden: refused
  // The line now produces by itself.
  Frames(1);
  // One product was placed in the scene, the other was made without a tap.
  EXPECT_EQ(Products().size(), 2u);
}

}  // namespace
}  // namespace dulcora
