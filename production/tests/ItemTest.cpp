#include "production/Item.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/Text.h"
#include "production/FactoryLineSeller.h"
#include "production/ItemTranslate.h"
#include "production/ItemsCreator.h"
#include "production/tests/ProductionScene.h"

namespace dulcora {
namespace {

class ItemTest : public ProductionScene {
 protected:
  ItemsCreator& machine(const std::string& line = "/Line0") {
    return Get<ItemsCreator>(line + "/Machine");
  }
  FactoryLineSeller& storage(const std::string& line = "/Line0") {
    return Get<FactoryLineSeller>(line + "/Storage");
  }
  // The objects whose name starts with prefix, at the root of the scene.
  int CountRoots(const std::string& prefix) {
    int n = 0;
    for (const auto& o : host->scene().roots())
      if (!o->destroyed() && o->name().rfind(prefix, 0) == 0) ++n;
    return n;
  }
};

TEST_F(ItemTest, OneTapSendsAStagedProductAlongThePathToTheLineStorage) {
  RunFixture("manual-staged");
  Tap("/Line0/Machine");
  ASSERT_EQ(Products().size(), 2u);  // the placed one and the new one
  GameObject& cake = Products()[1]->gameObject();
  Item& item = *cake.GetComponent<Item>();
  const ObjectRef looks[] = {item._cakeStages[0], item._cakeStages[1], item._cakeStages[2]};
  // The copy's stage visuals are its own children, not the template's.
  EXPECT_EQ(looks[0]->parent(), &cake);
  auto shown = [&] {
    std::vector<bool> out;
    for (const ObjectRef& look : looks) out.push_back(look->activeSelf());
    return out;
  };
  EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));

  // The first marker changes the look, the second again; no tap is needed.
  ASSERT_TRUE(FramesUntil([&] { return item._stageCounter == 1; }));
  EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
  ASSERT_TRUE(FramesUntil([&] { return item._stageCounter == 2; }));
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));

  // It finishes on entering point 3 (the one before the spawn entry).
  const ObjectRef cakeRef(&cake);
  Vec3 lastSeen{};
  ASSERT_TRUE(FramesUntil([&] {
    if (cakeRef) lastSeen = cakeRef->position();
    return !cakeRef;
  }));
  EXPECT_NEAR(lastSeen.x, 2.8f, 0.06f);
  EXPECT_TRUE(Products().empty());
  EXPECT_TRUE(machine().ItemTranslateList.empty());
  EXPECT_EQ(storage().StorageLines(), 4);  // two products of 2 units
  EXPECT_EQ(store.GetInt("storageLines0"), 4);

  // The floating label shows the units and goes 1 second later.
  ASSERT_EQ(CountRoots("Floating#"), 2);
  for (const auto& o : host->scene().roots()) {
    if (o->name().rfind("Floating#", 0) == 0) {
      EXPECT_EQ(o->Child("Label")->GetComponent<Text>()->text, "2");
    }
  }
  Frames(61);
  EXPECT_EQ(CountRoots("Floating#"), 0);
  Frames(1);
  EXPECT_EQ(Get<Text>("/Line0/Storage/Count").text, "4");
}

TEST_F(ItemTest, AStagedProductDeliversTheUnitsItWasMadeWith) {
  store.SetInt("0_itemLevel", 9);
  RunFixture("manual-staged");
  Tap("/Line0/Machine");
  ASSERT_EQ(machine().QtyProduction(), 2);
  machine().UpdateSpeed();  // level 10: 4 units a product from now on
  ASSERT_EQ(machine().QtyProduction(), 4);
  ASSERT_TRUE(FramesUntil([&] { return Products().empty(); }));
  EXPECT_EQ(storage().StorageLines(), 4);  // 2 + 2, not 4 + 4

  Frames(200);
  Tap("/Line0/Machine");
  ASSERT_TRUE(FramesUntil([&] { return Products().empty(); }));
  EXPECT_EQ(storage().StorageLines(), 8);
}

TEST_F(ItemTest, AWaitingProductOnAManualLineDoesNotMove) {
  RunFixture("manual-staged");
  GameObject& placed = At("/Line0/Cake");
  const Vec3 before = placed.position();
  Frames(120);
  EXPECT_EQ(placed.position(), before);
  machine().Click();  // a creation without the tap's advance waits too
  ASSERT_EQ(Products().size(), 2u);
  Frames(120);
  EXPECT_EQ(Products()[1]->gameObject().position(), (Vec3{0, 0, 0}));
  EXPECT_EQ(placed.position(), before);
}

TEST_F(ItemTest, AnAutomaticLineProducesAtTheBaseSpeedWhateverTheMachinesSpeed) {
  store.SetInt("2_lineAutomaticCreator", 1);
  RunFixture("automatic-staged");
  for (int i = 0; i < 5; ++i) machine("/Line2").UpdateSpeed();
  Frames(2);
  ASSERT_EQ(Products().size(), 1u);
  ItemTranslate& product = *Products()[0];
  EXPECT_EQ(product.speed, 0.005f);
  EXPECT_EQ(product._pointCounter, 0);  // point 0 first: no tap raised it
  const Vec3 start = product.gameObject().position();
  Frames(6);  // five physics steps
  EXPECT_NEAR(Vec3::Distance(start, product.gameObject().position()), 5 * 0.005f, 1e-5);

  // It finishes by itself at point 3 and delivers its units.
  ASSERT_TRUE(FramesUntil([&] { return storage("/Line2").StorageLines() > 0; }, 600));
  EXPECT_EQ(storage("/Line2").StorageLines(), 5);
  EXPECT_EQ(CountRoots("Floating#"), 1);
}

}  // namespace
}  // namespace dulcora
