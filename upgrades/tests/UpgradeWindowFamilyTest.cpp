// What the factory machine, truck and main storage windows share: the price
// check, the ten-step progress bar and its saved counter.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "logistics/CarStorage.h"
#include "logistics/MainStorage.h"
#include "production/ItemsCreator.h"
#include "upgrades/tests/UpgradesScene.h"

namespace dulcora {
namespace {

// Runs the same checks over three windows, described by a table of paths, keys and prices. A
// window with the same buttons and progress bar can join by adding a row.
class UpgradeWindowFamilyTest : public UpgradesScene {
 protected:
  struct Member {
    const char* name;
    const char* open;
    const char* window;  // the object holding the window component
    const char* key;     // where its progress counter is saved
    double price;        // of the first level
    // Reads the level from the upgraded object itself, where it starts at 0, not from the window's
    // label, which starts at 1. It takes the test as an argument because the table is static and
    // has no scene of its own.
    std::function<int(UpgradeWindowFamilyTest&)> level;
  };
  // The table ends with a row whose name is null, and the loops stop there. New rows belong before
  // it.
  static const Member* Members() {
    static const Member members[] = {
        {"factory machine", "/Ui/Factory0", "/FactoryWindow", "progressFactoryValue0", 10,
         [](UpgradeWindowFamilyTest& t) {
           return t.Get<ItemsCreator>("/Factory/Line0/Machine")._itemLevel;
         }},
        {"truck", "/Ui/Truck0", "/TruckWindow", "progressCarValue0", 15,
         [](UpgradeWindowFamilyTest& t) {
           return t.Get<CarStorage>("/Factory/Line0/Truck").GetCarLevel();
         }},
        {"main storage", "/Ui/MainStorage", "/StorageWindow", "progressMainStorageValue", 100,
         [](UpgradeWindowFamilyTest& t) {
           return t.Get<MainStorage>("/Storage").LevelMainStorage();
         }},
        {nullptr, nullptr, nullptr, nullptr, 0, nullptr}};
    return members;
  }
  std::string Buy(const Member& m) { return std::string(m.window) + "/Window/Buy"; }
  std::string Progress(const Member& m) { return std::string(m.window) + "/Window/Progress"; }
};

TEST_F(UpgradeWindowFamilyTest, PaidUpgradeNeedsTheWholePrice) {
  for (const Member* m = Members(); m->name != nullptr; ++m) {
    for (const double shortBy : {0.0, 0.01}) {
      SCOPED_TRACE(std::string(m->name) + " short by " + std::to_string(shortBy));
      // A fresh save for each run, otherwise a price raised by the previous purchase would spoil
      // the exact balance.
      store = MemoryStore();
      RunFixture("windows");
      SetMoney(m->price - shortBy);
      Press(m->open);
      // Counted after opening, so the opening sound is left out and a purchase adds exactly one.
      const int plays = Plays(m->window);
      Press(Buy(*m));
      const bool bought = shortBy == 0.0;
      EXPECT_DOUBLE_EQ(Money(), bought ? 0.0 : m->price - shortBy);
      EXPECT_EQ(m->level(*this), bought ? 1 : 0);
      EXPECT_EQ(Plays(m->window), plays + (bought ? 1 : 0));
      EXPECT_EQ(LastClip(m->window), bought ? "upgrade" : "window");
      // The counter is first written by a purchase, so after a refused one the key must not exist.
      EXPECT_EQ(store.HasKey(m->key), bought);
    }
  }
}

TEST_F(UpgradeWindowFamilyTest, TenUpgradesEmptyTheBarAndTheCounterSurvivesARestart) {
  for (const Member* m = Members(); m->name != nullptr; ++m) {
    SCOPED_TRACE(m->name);
    store = MemoryStore();
    RunFixture("windows");
    SetMoney(1e12);
    Press(m->open);
    for (int i = 0; i < 4; ++i) Press(Buy(*m));
    // Four of ten steps.
    EXPECT_FLOAT_EQ(Fill(Progress(*m)), 0.4f);
    EXPECT_EQ(SavedInt(m->key), 4);

    Restart();
    // Shown again only when the window opens.
    EXPECT_FLOAT_EQ(Fill(Progress(*m)), 0.0f);
    Press(m->open);
    EXPECT_FLOAT_EQ(Fill(Progress(*m)), 0.4f);
    // Together with the four from before the restart this makes nine, one short of a full bar.
    for (int i = 0; i < 5; ++i) Press(Buy(*m));
    EXPECT_FLOAT_EQ(Fill(Progress(*m)), 0.9f);
    // The tenth purchase empties the bar and saves 0, while the level goes on to 10.
    Press(Buy(*m));
    EXPECT_FLOAT_EQ(Fill(Progress(*m)), 0.0f);
    EXPECT_EQ(SavedInt(m->key), 0);
    EXPECT_EQ(m->level(*this), 10);
  }
}

TEST_F(UpgradeWindowFamilyTest, ClosingHidesTheWindowWithItsSound) {
  for (const Member* m = Members(); m->name != nullptr; ++m) {
    SCOPED_TRACE(m->name);
    RunFixture("windows");
    Press(m->open);
    EXPECT_TRUE(Shown(std::string(m->window) + "/Window"));
    EXPECT_EQ(LastClip(m->window), "window");
    // Opening and closing play the same clip, so its name alone cannot show that closing made a
    // sound. The play count can.
    const int plays = Plays(m->window);
    Press(std::string(m->window) + "/Window/Close");
    EXPECT_FALSE(Shown(std::string(m->window) + "/Window"));
    EXPECT_EQ(Plays(m->window), plays + 1);
    EXPECT_EQ(LastClip(m->window), "window");
  }
}

}  // namespace
}  // namespace dulcora
