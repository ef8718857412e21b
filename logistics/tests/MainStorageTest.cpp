// The main storage: stock within its capacity, the views that follow it, the
// single-precision price growth and what a restart brings back.
#include "logistics/MainStorage.h"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/GameObject.h"
#include "host/Image.h"
#include "host/Text.h"
#include "logistics/tests/LogisticsScene.h"

namespace dulcora {
namespace {

constexpr int kIntMax = std::numeric_limits<int>::max();

// The helpers look their object up on each call instead of keeping a reference, so they can be
// used again after a Restart or a new Run.
class MainStorageTest : public LogisticsScene {
 protected:
  MainStorage& Storage() { return Get<MainStorage>("/Storage"); }
  std::string TextOf(const std::string& path) { return Get<Text>(path).text; }
  std::string Picture() { return Get<Image>("/Shop/Picture").sprite; }
  bool EmptyShown() { return At("/Storage/Empty").activeSelf(); }
};

TEST_F(MainStorageTest, ANewGameShowsAnEmptyStorageAtLevelOne) {
  RunScene("main-storage");
  EXPECT_EQ(Storage().MainStorages(), 0);
  EXPECT_EQ(Storage().MainStorageVolume(), 20);
  EXPECT_EQ(Storage().LevelMainStorage(), 0);
  // The 100 comes from the scene, as the component's own default price is 0.
  EXPECT_EQ(Storage().CostUpgrade(), 100);
  EXPECT_EQ(TextOf("/Storage/Level"), "Level<br>1");
  EXPECT_EQ(TextOf("/Storage/Stock"), "0");
  EXPECT_EQ(TextOf("/Shop/Stock"), "0");
  EXPECT_TRUE(EmptyShown());
  EXPECT_EQ(Picture(), "s0");
}

TEST_F(MainStorageTest, AddUseAndFillMoveTheViewsAndAreSaved) {
  RunScene("main-storage");
  struct Step {
    const char* what;
    int amount;
    int stock;
    const char* picture;
    bool empty;
  };
  // The rows run in order on one storage, so each stock follows from the row before: 5 added, 3
  // used, 2 left. With pictures s0 to s5, a stock of 7 or 30 shows s5 while 4 shows s4.
  const Step steps[] = {
      {"add", 5, 5, "s5", false},   {"use", 3, 2, "s2", false},
      {"use", 2, 0, "s0", true},    {"use", 1, 0, "s0", true},     // an empty storage gives nothing
      {"add", 7, 7, "s5", false},   {"level", 0, 7, "s5", false},  // capacity 30; the stock stays
      {"fill", 0, 30, "s5", false}, {"use", 26, 4, "s4", false},
  };
  for (const Step& s : steps) {
    // As a std::string the name is compared by its text below; two const char* would be compared
    // by address.
    const std::string what = s.what;
    SCOPED_TRACE(what + " " + std::to_string(s.amount));
    store.SetInt("mainStorage0", -1);  // so that each step shows it saved
    if (what == "add") Storage().AddMainStorage(s.amount);
    if (what == "use") Storage().UseMainStorage(s.amount);
    if (what == "fill") Storage().FullMainStorage();
    if (what == "level") Storage().UpgradeMainStorage();
    EXPECT_EQ(Storage().MainStorages(), s.stock);
    // An upgrade does not save the stock, so after that step the store still holds the -1 written
    // above.
    if (what != "level") {
      EXPECT_EQ(store.GetInt("mainStorage0"), s.stock);
    }
    EXPECT_EQ(TextOf("/Storage/Stock"), std::to_string(s.stock));
    EXPECT_EQ(TextOf("/Shop/Stock"), std::to_string(s.stock));
    EXPECT_EQ(Picture(), s.picture);
    EXPECT_EQ(EmptyShown(), s.empty);
  }
}

// The trucks and shop lines ask only for what fits or is there; a caller that
// asks for more still leaves the stock within 0 and the capacity.
TEST_F(MainStorageTest, TheStockStaysWithinZeroAndTheCapacity) {
  RunScene("main-storage");
  struct Case {
    const char* what;
    int stockBefore;
    int add;
    int use;
    int stockAfter;
  };
  // The largest amounts would overflow an int sum, which the 64-bit arithmetic prevents. A use of
  // -10 at 15 would make 25 and stops at the capacity of 20.
  const Case cases[] = {
      {"more than the room", 18, 5, 0, 20}, {"the largest amount", 18, kIntMax, 0, 20},
      {"a negative amount", 3, -10, 0, 0},  {"more than the stock", 2, 0, 3, 0},
      {"the largest use", 5, 0, kIntMax, 0},   {"a negative use", 15, 0, -10, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Moves the stock from the last row's result to this row's start in one call; the difference
    // can be negative, as from 20 down to 3.
    Storage().AddMainStorage(c.stockBefore - Storage().MainStorages());
    ASSERT_EQ(Storage().MainStorages(), c.stockBefore);
    // A zero skips its call, so each row exercises just one of the two methods.
    if (c.add != 0) Storage().AddMainStorage(c.add);
    if (c.use != 0) Storage().UseMainStorage(c.use);
    EXPECT_EQ(Storage().MainStorages(), c.stockAfter);
    EXPECT_EQ(store.GetInt("mainStorage0"), c.stockAfter);
    EXPECT_EQ(TextOf("/Shop/Stock"), std::to_string(c.stockAfter));
  }
}

TEST_F(MainStorageTest, TheStockPicksTheLastPictureWhenThereAreFewer) {
  // This must match the fixture's list character for character, because Variant replaces its one
  // occurrence in the scene text.
  const std::string six = R"(["s0", "s1", "s2", "s3", "s4", "s5"])";
  struct Case {
    const char* pictures;
    int stock;
    const char* shown;
  };
  // Two pictures have 1 as their last index, so stocks 1 and 5 both show "b"; a single picture
  // serves for every stock.
  const Case cases[] = {
      {R"(["a", "b"])", 0, "a"},  {R"(["a", "b"])", 1, "b"},   {R"(["a", "b"])", 5, "b"},
      {R"(["only"])", 0, "only"}, {R"(["only"])", 20, "only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pictures) + " " + std::to_string(c.stock));
    // Without a fresh store the stock saved by the previous case would be loaded and added to.
    store = MemoryStore();
    Run(Variant(SceneText("main-storage"), six, c.pictures));
    Storage().AddMainStorage(c.stock);
    EXPECT_EQ(Picture(), c.shown);
  }
}

TEST_F(MainStorageTest, LevelsGrowThePriceInSinglePrecisionAndSurviveARestart) {
  RunScene("main-storage");
  Storage().AddMainStorage(4);
  std::vector<int> prices;
  for (int i = 0; i < 9; ++i) {
    Storage().UpgradeMainStorage();
    prices.push_back(Storage().CostUpgrade());
  }
  // Each price grows from the truncated one before it: 169 gives 219.7, kept as 219, which gives
  // 284.7, kept as 284. Growing from the unrounded price would drift away from these numbers.
  EXPECT_EQ(prices, (std::vector<int>{130, 169, 219, 284, 369, 479, 622, 808, 1050}));
  // Nine upgrades of 10 each on top of the first 20.
  EXPECT_EQ(Storage().MainStorageVolume(), 110);
  EXPECT_EQ(Storage().MainStorages(), 4);  // a level up leaves the stock alone
  EXPECT_EQ(TextOf("/Storage/Level"), "Level<br>10");
  EXPECT_EQ(store.GetInt("mainStorageVolume0"), 110);
  EXPECT_EQ(store.GetInt("_levelMainStorage0"), 9);
  EXPECT_EQ(store.GetInt("_costUpgradeMainStorage0"), 1050);
  // The price is kept apart from the shop milestone panel's first slot.
  EXPECT_FALSE(store.HasKey("_costUpgrade0"));

  // The saved price wins over the scene's first price, and the views are
  // right from the creation step on.
  Restart();
  EXPECT_EQ(Storage().LevelMainStorage(), 9);
  EXPECT_EQ(Storage().MainStorageVolume(), 110);
  EXPECT_EQ(Storage().CostUpgrade(), 1050);
  EXPECT_EQ(Storage().MainStorages(), 4);
  // No stock has changed since the restart, so these views are right only because OnCreate
  // refreshes labels, notice and picture itself.
  EXPECT_EQ(TextOf("/Storage/Level"), "Level<br>10");
  EXPECT_EQ(TextOf("/Storage/Stock"), "4");
  EXPECT_EQ(TextOf("/Shop/Stock"), "4");
  EXPECT_FALSE(EmptyShown());
  EXPECT_EQ(Picture(), "s4");
}

TEST_F(MainStorageTest, PricesTruncateAndSaturateInsteadOfWrapping) {
  RunScene("main-storage");
  struct Case {
    int from, to;
  };
  // The float 1.3f lies slightly below 1.3, so 100000 grows to just under 130000 and is cut to
  // 129999. A price of 1 becomes 1.3 and stays 1, and 2000000000 would pass the int range, so it
  // ends at the maximum.
  for (const Case c :
       {Case{100000, 129999}, Case{1, 1}, Case{0, 0}, Case{2000000000, kIntMax}, Case{kIntMax, kIntMax}}) {
    // Set directly on the public field, so that a single upgrade starts from the chosen price.
    Storage()._costUpgrade = c.from;
    Storage().UpgradeMainStorage();
    EXPECT_EQ(Storage().CostUpgrade(), c.to) << c.from;
    EXPECT_EQ(store.GetInt("_costUpgradeMainStorage0"), c.to) << c.from;
  }
}

TEST_F(MainStorageTest, CapacityAndLevelStopAtTheTopOfTheRange) {
  // Seeded before the scene runs, because OnCreate is what reads these keys. With 4 left to the
  // top, the step of 10 has to be capped, and the level is already at its highest.
  store.SetInt("mainStorageVolume0", kIntMax - 4);
  store.SetInt("_levelMainStorage0", kIntMax - 1);
  RunScene("main-storage");
  Storage().UpgradeMainStorage();
  EXPECT_EQ(Storage().MainStorageVolume(), kIntMax);
  EXPECT_EQ(Storage().LevelMainStorage(), kIntMax - 1);
  EXPECT_EQ(TextOf("/Storage/Level"), "Level<br>" + std::to_string(kIntMax));
  // Filling copies the capacity as it is, so the stock can reach the largest int too.
  Storage().FullMainStorage();
  EXPECT_EQ(Storage().MainStorages(), kIntMax);
}

}  // namespace
}  // namespace dulcora
