// The main storage: stock within its capacity, the views that follow it, the
// single-precision price growth and what a restart brings back.
#include <gtest/gtest.h>

#include "core/tests/EconomyScene.h"
#include "host/GameObject.h"
#include "host/Image.h"
#include "host/Text.h"
#include "logistics/MainStorage.h"

namespace dulcora {
namespace {

const char* const kStorageScene = R"({"objects": [
  {"name": "Storage", "components": [{"type": "MainStorage", "fields": {
     "_costUpgrade": 100, "emptyStorageMessage": "/Storage/Empty",
     "_mainStorageDisplayText": "/Storage/Stock", "_shopMainStorageDisplayText": "/Shop/Stock",
     "levelDisplayText": "/Storage/Level", "shopStorageView": "/Shop/Picture",
     "stageShopView": ["s0", "s1", "s2", "s3", "s4", "s5"]}}],
   "children": [{"name": "Empty"}, {"name": "Stock", "components": [{"type": "Text"}]},
                {"name": "Level", "components": [{"type": "Text"}]}]},
  {"name": "Shop", "children": [{"name": "Stock", "components": [{"type": "Text"}]},
                                {"name": "Picture", "components": [{"type": "Image"}]}]}]})";

class MainStorageTest : public EconomyScene {
 protected:
  MainStorage& Storage() { return Get<MainStorage>("/Storage"); }
  std::string TextOf(const std::string& path) { return Get<Text>(path).text; }
  std::string Picture() { return Get<Image>("/Shop/Picture").sprite; }
  bool EmptyShown() { return At("/Storage/Empty").activeSelf(); }
};

TEST_F(MainStorageTest, ANewGameShowsAnEmptyStorageAtLevelOne) {
  Run(kStorageScene);
  EXPECT_EQ(Storage().MainStorages(), 0);
  EXPECT_EQ(Storage().MainStorageVolume(), 20);
  EXPECT_EQ(Storage().CostUpgrade(), 100);
  EXPECT_EQ(TextOf("/Storage/Level"), "Level<br>1");
  EXPECT_TRUE(EmptyShown());
  EXPECT_EQ(Picture(), "s0");
}

TEST_F(MainStorageTest, AddUseAndFillMoveTheViewsAndAreSaved) {
  Run(kStorageScene);
  struct Step {
    const char* what;
    int amount;
    int stock;
    const char* picture;
    bool empty;
  };
  const Step steps[] = {
      {"add", 5, 5, "s5", false}, {"use", 3, 2, "s2", false}, {"use", 2, 0, "s0", true},
      {"use", 1, 0, "s0", true},  // an empty storage gives nothing
      {"add", 7, 7, "s5", false}, {"fill", 0, 20, "s5", false},
  };
  for (const Step& s : steps) {
    const std::string what = s.what;
    if (what == "add") Storage().AddMainStorage(s.amount);
    if (what == "use") Storage().UseMainStorage(s.amount);
    if (what == "fill") Storage().FullMainStorage();
    EXPECT_EQ(Storage().MainStorages(), s.stock) << what << " " << s.amount;
    EXPECT_EQ(store.GetInt("mainStorage0"), s.stock);
    EXPECT_EQ(TextOf("/Storage/Stock"), std::to_string(s.stock));
    EXPECT_EQ(TextOf("/Shop/Stock"), std::to_string(s.stock));
    EXPECT_EQ(Picture(), s.picture);
    EXPECT_EQ(EmptyShown(), s.empty);
  }
}

TEST_F(MainStorageTest, LevelsGrowThePriceInSinglePrecisionAndSurviveARestart) {
  Run(kStorageScene);
  Storage().AddMainStorage(4);
  std::vector<int> prices;
  for (int i = 0; i < 9; ++i) {
    Storage().UpgradeMainStorage();
    prices.push_back(Storage().CostUpgrade());
  }
  EXPECT_EQ(prices, (std::vector<int>{130, 169, 219, 284, 369, 479, 622, 808, 1050}));
  EXPECT_EQ(Storage().MainStorageVolume(), 110);
  EXPECT_EQ(Storage().MainStorages(), 4);  // a level up leaves the stock alone
  EXPECT_EQ(TextOf("/Storage/Level"), "Level<br>10");
  // The price is kept apart from the shop milestone panel's first slot.
  EXPECT_FALSE(store.HasKey("_costUpgrade0"));

  Restart();
  EXPECT_EQ(Storage().LevelMainStorage(), 9);
  EXPECT_EQ(Storage().MainStorageVolume(), 110);
  EXPECT_EQ(Storage().CostUpgrade(), 1050);
  EXPECT_EQ(Storage().MainStorages(), 4);
}

TEST_F(MainStorageTest, PricesTruncateAndSaturateInsteadOfWrapping) {
  Run(kStorageScene);
  struct Case {
    int from, to;
  };
  for (const Case c : {Case{100000, 129999}, Case{2000000000, 2147483647},
                       Case{2147483647, 2147483647}}) {
    Storage()._costUpgrade = c.from;
    Storage().UpgradeMainStorage();
    EXPECT_EQ(Storage().CostUpgrade(), c.to) << c.from;
  }
}

}  // namespace
}  // namespace dulcora
