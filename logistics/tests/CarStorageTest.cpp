// The delivery truck: loading at the line, the eased drive, unloading what
// fits into the main storage, the remainder that rides back, automatic
// shuttling, upgrades, the tutorial hook and what a restart brings back.
#include "logistics/CarStorage.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/GameObject.h"
#include "host/Text.h"
#include "logistics/MainStorage.h"
#include "logistics/tests/LogisticsScene.h"
#include "production/FactoryLineSeller.h"
#include "progression/Tutorial.h"

namespace dulcora {
namespace {

constexpr int kMax = std::numeric_limits<int>::max();
const char* const kTruck = "/Line0/Storage/Truck";
// Frames of one 8 s leg at level 0 (60 frames a second).
constexpr int kLegFrames = 480;

class CarStorageTest : public LogisticsScene {
 protected:
  CarStorage& Truck(const std::string& path = kTruck) { return Get<CarStorage>(path); }
  FactoryLineSeller& Line(const std::string& path = "/Line0/Storage") {
    return Get<FactoryLineSeller>(path);
  }
  MainStorage& Main() { return Get<MainStorage>("/MainStorage"); }
  std::string TextOf(const std::string& path) { return Get<Text>(path).text; }
  bool GoodsShown(const std::string& truck = kTruck) { return At(truck + "/Goods").activeSelf(); }

  // The trip state as the truck's position flag and its mover's flags tell it.
  std::string State(const std::string& path = kTruck) {
    const CarStorage& t = Truck(path);
    const auto& m = t._localAnimator;
    if (t._position == 0 && m.FullCycleComplete && m.HalfCycleComplete) return "idle";
    if (t._position == 1 && !m.FullCycleComplete && !m.HalfCycleComplete) return "outbound";
    if (t._position == 1 && !m.FullCycleComplete && m.HalfCycleComplete) return "arrived";
    if (t._position == 0 && !m.FullCycleComplete && !m.HalfCycleComplete) return "inbound";
    return "inconsistent";
  }
  void Stock(int goods, const std::string& line = "/Line0/Storage") {
    Line(line).AddStorageLine(goods - Line(line).StorageLines());
  }
  // Frames until the unloading at the main storage has been done.
  int DriveToTheMainStorage(const std::string& path = kTruck) {
    return FramesUntil([&] { return Truck(path)._position == 0; });
  }
  int DriveHome(const std::string& path = kTruck) {
    return FramesUntil([&] { return State(path) == "idle"; });
  }
  // Runs frames until the physics step has brought the truck to the main
  // storage and, in that frame's input (before the frame unloads it), taps it.
  void TapWhenArrived() {
    bool tapped = false;
    for (int i = 0; i < 3000 && !tapped; ++i) {
      host->AtInputPhase([&] {
        if (State() != "arrived") return;
        tapped = true;
        EXPECT_EQ(host->Tap(At(kTruck)), "");
      });
      host->Step();
    }
    ASSERT_TRUE(tapped);
  }
};

TEST_F(CarStorageTest, ANewTruckStartsEmptyAtLevelOneWithItsBalanceRow) {
  struct Case {
    int id, capacity, price;
  };
  for (const Case c : {Case{0, 5, 15}, Case{1, 30, 1000}, Case{2, 50, 2500}, Case{3, 90, 7000},
                       Case{4, 130, 20000}}) {
    SCOPED_TRACE(c.id);
    store = MemoryStore();
    Run(Variant(SceneText("truck-lines"), R"({"id": 0,)",
                R"({"id": )" + std::to_string(c.id) + ","));
    CarStorage& t = Truck();
    EXPECT_EQ(t.GetGeneralStorage(), c.capacity);
    EXPECT_EQ(t.GetCarLevel(), 0);
    EXPECT_EQ(t.CostUpgrade(), c.price);
    EXPECT_EQ(t.SecondsForCycle(), 16.0f);
    EXPECT_EQ(t.GetStorage(), 0);
    EXPECT_EQ(State(), "idle");
    EXPECT_EQ(TextOf("/Line0/Storage/Truck/Level"), "Level<br>1");
    EXPECT_EQ(TextOf("/Line0/Storage/Truck/Load"), "0");
    EXPECT_EQ(t._ShopLineSeller.get(), &Line());
    EXPECT_EQ(t._mainStorage.get(), &Main());
  }
}

TEST_F(CarStorageTest, ATapAtTheLineLoadsAtMostTheCapacity) {
  struct Case {
    int lineStock;
    const char* state;
    int load, lineLeft;
  };
  const Case cases[] = {
      {3, "outbound", 3, 0},
      {12, "outbound", 5, 7},
      {5, "outbound", 5, 0},
      {0, "idle", 0, 0},  // an empty line: the tap does nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lineStock);
    store = MemoryStore();
    RunScene("truck-lines");
    Stock(c.lineStock);
    Tap(kTruck);
    EXPECT_EQ(State(), c.state);
    EXPECT_EQ(Truck().GetStorage(), c.load);
    EXPECT_EQ(TextOf("/Line0/Storage/Truck/Load"), std::to_string(c.load));
    EXPECT_EQ(Line().StorageLines(), c.lineLeft);
    EXPECT_EQ(store.GetInt("storageLines0"), c.lineLeft);
    EXPECT_EQ(GoodsShown(), c.lineStock > 0);
    EXPECT_EQ(State("/Line1/Storage/Truck"), "idle");  // the other line's truck stays
  }
}

TEST_F(CarStorageTest, ARoundTripEasesToTheMainStorageUnloadsAndComesBack) {
  RunScene("truck-lines");
  // Until the first physics step the truck stands where the scene put it;
  // from then on it is on its road, standing still included.
  EXPECT_EQ(At(kTruck).position(), (Vec3{4, 0, 0}));
  At(kTruck).SetPosition({1, 2, 3});
  Frames(2);
  EXPECT_EQ(At(kTruck).position(), (Vec3{4, 0, 0}));

  Stock(3);
  Tap(kTruck);
  EXPECT_TRUE(GoodsShown());
  // Eased: a quarter of the leg covers less than a quarter of the road, half
  // the leg exactly half of it.
  Frames(120);
  EXPECT_NEAR(At(kTruck).position().z, 10 * 0.15625f, 1e-3);
  Frames(120);
  EXPECT_NEAR(At(kTruck).position().z, 5.0f, 1e-3);
  EXPECT_EQ(At(kTruck).position().x, 4.0f);

  const int outbound = 240 + DriveToTheMainStorage();
  EXPECT_NEAR(outbound, kLegFrames, 2);
  EXPECT_EQ(At(kTruck).position(), (Vec3{4, 0, 10}));
  EXPECT_EQ(Main().MainStorages(), 3);
  EXPECT_EQ(store.GetInt("mainStorage0"), 3);
  EXPECT_EQ(Truck().GetStorage(), 0);
  EXPECT_EQ(TextOf("/Line0/Storage/Truck/Load"), "0");
  EXPECT_FALSE(GoodsShown());
  EXPECT_EQ(State(), "inbound");

  EXPECT_NEAR(DriveHome(), kLegFrames, 2);
  EXPECT_EQ(At(kTruck).position(), (Vec3{4, 0, 0}));
  // A manual truck waits at the line for the next tap.
  Frames(120);
  EXPECT_EQ(State(), "idle");
  EXPECT_EQ(Main().MainStorages(), 3);
}

TEST_F(CarStorageTest, TapsAnywhereButIdleAtTheLineAreIgnored) {
  RunScene("truck-lines");
  Stock(20);
  Tap(kTruck);
  ASSERT_EQ(Line().StorageLines(), 15);

  Frames(60);
  Tap(kTruck);  // outbound
  EXPECT_EQ(State(), "outbound");
  EXPECT_EQ(Truck().GetStorage(), 5);

  TapWhenArrived();  // the frame after it unloads as usual
  EXPECT_EQ(State(), "inbound");
  EXPECT_EQ(Main().MainStorages(), 5);

  Frames(60);
  Tap(kTruck);  // inbound
  EXPECT_EQ(State(), "inbound");
  EXPECT_EQ(Line().StorageLines(), 15);
  EXPECT_EQ(Truck().GetStorage(), 0);

  DriveHome();
  Tap(kTruck);
  EXPECT_EQ(State(), "outbound");
  EXPECT_EQ(Line().StorageLines(), 10);
}

TEST_F(CarStorageTest, WhatDoesNotFitRidesBackAndIsReplacedAtTheNextLoading) {
  struct Arrival {
    const char* what;
    int mainStock;
    int mainAfter, ridesBack;
  };
  const Arrival arrivals[] = {
      {"room for all", 0, 5, 0},
      {"room for two", 18, 20, 3},
      {"a full main storage", 20, 20, 5},
  };
  for (const Arrival& a : arrivals) {
    SCOPED_TRACE(a.what);
    store = MemoryStore();
    RunScene("truck-lines");
    Main().AddMainStorage(a.mainStock);
    Stock(12);
    Tap(kTruck);
    DriveToTheMainStorage();
    EXPECT_EQ(Main().MainStorages(), a.mainAfter);
    EXPECT_EQ(Truck().GetStorage(), a.ridesBack);
    EXPECT_EQ(TextOf("/Line0/Storage/Truck/Load"), std::to_string(a.ridesBack));
    DriveHome();
    EXPECT_EQ(Truck().GetStorage(), a.ridesBack);
  }

  // Coming home with 3 on board: a full load takes only what is missing, a
  // smaller stock replaces what was on board.
  struct Departure {
    int lineStock;
    int load, lineLeft;
  };
  for (const Departure d : {Departure{12, 5, 10}, Departure{5, 5, 3}, Departure{1, 1, 0}}) {
    SCOPED_TRACE(d.lineStock);
    store = MemoryStore();
    RunScene("truck-lines");
    Main().AddMainStorage(18);
    Stock(5);
    Tap(kTruck);
    DriveToTheMainStorage();
    DriveHome();
    ASSERT_EQ(Truck().GetStorage(), 3);
    Stock(d.lineStock);
    Tap(kTruck);
    EXPECT_EQ(Truck().GetStorage(), d.load);
    EXPECT_EQ(Line().StorageLines(), d.lineLeft);
  }
}

TEST_F(CarStorageTest, AnAutomaticTruckShuttlesWithoutTapsLoadOrNot) {
  RunScene("truck-lines");
  ASSERT_EQ(host->Press(At("/Line0/Storage/HireButton")), "");
  EXPECT_EQ(Truck()._carAutomatic, 1);
  EXPECT_EQ(store.GetInt("_carAutomatic0"), 1);
  EXPECT_EQ(State(), "idle");
  Frames(1);
  EXPECT_EQ(State(), "outbound");  // with an empty line
  EXPECT_EQ(Truck().GetStorage(), 0);

  // It never stands at the line: it leaves in the frame it comes home.
  int departures = 1;
  for (int frame = 0; frame < 2200; ++frame) {
    const int before = Truck()._position;
    if (frame == kLegFrames) Stock(7);
    host->Step();
    EXPECT_NE(State(), "idle") << frame;
    if (before == 0 && Truck()._position == 1) ++departures;
  }
  EXPECT_EQ(departures, 3);
  // The second trip took 5 of the 7 and delivered them, the third is on its
  // way with the other 2.
  EXPECT_EQ(Main().MainStorages(), 5);
  EXPECT_EQ(Line().StorageLines(), 0);
  EXPECT_EQ(Truck().GetStorage(), 2);
  EXPECT_EQ(State(), "outbound");

  // Automatic for good: after a restart it leaves at the first frame.
  Restart();
  EXPECT_EQ(Truck()._carAutomatic, 1);
  EXPECT_EQ(Truck().GetStorage(), 0);
  Stock(4);
  Frames(1);
  EXPECT_EQ(State(), "outbound");
  EXPECT_EQ(Truck().GetStorage(), 4);
  EXPECT_EQ(State("/Line1/Storage/Truck"), "idle");  // line 1 has no manager
}

TEST_F(CarStorageTest, AnUpgradeOnTheRoadChangesCapacityAndPriceAtOnceAndTheSpeedFromTheNextLeg) {
  RunScene("truck-lines");
  Stock(4);
  Tap(kTruck);
  Frames(120);
  Truck().UpgardeStorage(1);
  EXPECT_EQ(Truck().GetGeneralStorage(), 6);
  EXPECT_EQ(Truck().GetCarLevel(), 1);
  EXPECT_EQ(Truck().CostUpgrade(), 17);
  EXPECT_FLOAT_EQ(Truck().SecondsForCycle(), 15.68f);
  EXPECT_EQ(Truck().GetStorage(), 4);  // the load is not touched
  EXPECT_EQ(TextOf("/Line0/Storage/Truck/Level"), "Level<br>2");
  EXPECT_EQ(store.GetInt("car_storage0"), 6);
  EXPECT_EQ(store.GetInt("car_level0"), 1);

  EXPECT_NEAR(120 + DriveToTheMainStorage(), kLegFrames, 2);  // the old speed
  EXPECT_NEAR(DriveHome(), 15.68 / 2 * 60, 2);                // the new one

  Restart();
  EXPECT_EQ(Truck().GetGeneralStorage(), 6);
  EXPECT_EQ(Truck().GetCarLevel(), 1);
  EXPECT_EQ(Truck().CostUpgrade(), 17);
  EXPECT_FLOAT_EQ(Truck().SecondsForCycle(), 15.68f);
  EXPECT_EQ(TextOf("/Line0/Storage/Truck/Level"), "Level<br>2");
  Stock(9);
  Tap(kTruck);
  EXPECT_EQ(Truck().GetStorage(), 6);
}

TEST_F(CarStorageTest, PriceAndCycleTimeFollowTheLevelAndThePriceSaturates) {
  struct Case {
    int level;
    int price;
    float seconds;
  };
  const Case cases[] = {
      {0, 15, 16.0f},
      {1, 17, 15.68f},
      {10, 72, 13.0731678f},
      {50, 38493, 5.8267207f},
      {119, 1950782301, 1.4455197f},
      {120, kMax, 1.4166093f},
      {200, kMax, 0.28140825f},
      {kMax - 1, kMax, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    store = MemoryStore();
    store.SetInt("car_level0", c.level);
    RunScene("truck-lines");
    EXPECT_EQ(Truck().CostUpgrade(), c.price);
    EXPECT_NEAR(Truck().SecondsForCycle(), c.seconds, 0.01f);
    EXPECT_EQ(TextOf("/Line0/Storage/Truck/Level"),
              "Level<br>" + std::to_string(static_cast<long long>(c.level) + 1));
  }

  // At the top the level stays, the price stays saturated, and a trip of no
  // time still goes out and comes back.
  Truck().UpgardeStorage(1);
  EXPECT_EQ(Truck().GetCarLevel(), kMax - 1);
  EXPECT_EQ(Truck().CostUpgrade(), kMax);
  Stock(2);
  Tap(kTruck);
  EXPECT_LE(DriveToTheMainStorage(), 3);
  EXPECT_EQ(Main().MainStorages(), 2);
  EXPECT_LE(DriveHome(), 3);
  EXPECT_EQ(At(kTruck).position(), (Vec3{4, 0, 0}));
}

TEST_F(CarStorageTest, TheCapacityComesFromTheSaveAndSaturates) {
  store.SetInt("car_storage1", kMax);
  RunScene("truck-lines");
  CarStorage& t = Truck("/Line1/Storage/Truck");
  EXPECT_EQ(t.GetGeneralStorage(), kMax);
  t.UpgardeStorage(1);
  EXPECT_EQ(t.GetGeneralStorage(), kMax);
  EXPECT_EQ(store.GetInt("car_storage1"), kMax);
  Stock(40, "/Line1/Storage");
  Tap("/Line1/Storage/Truck");
  EXPECT_EQ(t.GetStorage(), 40);
  EXPECT_EQ(Line("/Line1/Storage").StorageLines(), 0);
}

TEST_F(CarStorageTest, ARestartOnTheRoadLosesTheLoadButNotWhatLeftTheLine) {
  RunScene("truck-lines");
  Stock(8);
  Tap(kTruck);
  Frames(200);
  Restart();
  EXPECT_EQ(State(), "idle");
  EXPECT_EQ(Truck().GetStorage(), 0);
  EXPECT_EQ(TextOf("/Line0/Storage/Truck/Load"), "0");
  EXPECT_EQ(Line().StorageLines(), 3);
  EXPECT_EQ(Main().MainStorages(), 0);
  Frames(2);
  EXPECT_EQ(At(kTruck).position(), (Vec3{4, 0, 0}));
}

// The tutorial's advance may come after a pause of its own; every check
// waits that out first.
TEST_F(CarStorageTest, TheTutorialAdvancesOnTheFirstTapOfEachTruckAtItsTruckStep) {
  auto tutorial = [&]() -> Tutorial& { return Get<Tutorial>("/Tutorial"); };
  auto tapAt = [&](int step, const std::string& truck) {
    tutorial()._steps = step;
    Tap(truck);
    Frames(60 * 7);
    return tutorial().TutorialStep();
  };
  RunScene("truck-lines");
  EXPECT_EQ(tapAt(2, kTruck), 2);  // not the truck's step
  EXPECT_FALSE(Truck()._isTutorial);
  EXPECT_EQ(tapAt(3, kTruck), 4);  // an empty line: no trip, the step all the same
  EXPECT_EQ(State(), "idle");
  EXPECT_TRUE(Truck()._isTutorial);
  EXPECT_EQ(tapAt(3, kTruck), 3);  // once per truck
  EXPECT_EQ(tapAt(3, "/Line1/Storage/Truck"), 4);

  // Once per run: a new run starts over.
  Restart();
  Stock(2);
  EXPECT_EQ(tapAt(3, kTruck), 4);
  EXPECT_EQ(Truck().GetStorage(), 2);  // the tap also started the trip
  EXPECT_EQ(State(), "outbound");

  // Without a tutorial the tap only drives.
  store = MemoryStore();
  Run(Variant(SceneText("truck-lines"), R"(,
    {"name": "Tutorial", "components": [{"type": "Tutorial"}]})",
              ""));
  EXPECT_EQ(Truck()._tutorial.get(), nullptr);
  Stock(2);
  Tap(kTruck);
  EXPECT_EQ(State(), "outbound");
  EXPECT_FALSE(Truck()._isTutorial);
}

}  // namespace
}  // namespace dulcora
