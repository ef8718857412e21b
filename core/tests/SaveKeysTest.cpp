/*
 * Guards the texts of the save keys: they must differ from each other, and their spelling must
 * stay as it is, since a changed key no longer finds what older saves hold.
 */
#include "core/SaveKeys.h"

#include <map>
#include <string>

#include <gtest/gtest.h>

namespace dulcora {
namespace {

TEST(SaveKeys, NoTwoSavedValuesShareAKey) {
  std::map<std::string, int> seen;
  // A new map entry starts at 0, so a key listed once ends at 1. Only keys listed by Every() are
  // compared.
  for (const SaveKeys::Entry& e : SaveKeys::Every()) ++seen[e.key];
  for (const auto& [key, count] : seen) EXPECT_EQ(count, 1) << key;
  // The main storage's price and the shop panel's first slot price are apart.
  EXPECT_NE(SaveKeys::MainStorageCostUpgrade(0), SaveKeys::ShopSlotCostUpgrade(0));
}

TEST(SaveKeys, KeysJoinTextsAndDecimalIndicesWithoutSeparators) {
  EXPECT_EQ(SaveKeys::CarLevel(3), "car_level3");
  EXPECT_EQ(SaveKeys::CakeSpeed(2), "2_cakeSpeed");
  EXPECT_EQ(SaveKeys::ItemSlotCostUpgrade(1, 2), "1_costUpgrade2");
  EXPECT_EQ(SaveKeys::ShopSlotCostUpgrade(0), "_costUpgrade0");
  EXPECT_EQ(SaveKeys::ShopLinePreferens(0), "shopLinePreferens0");
  EXPECT_EQ(SaveKeys::ManagerTimer(0), "_managerTimer0");
  EXPECT_NE(SaveKeys::ManagerTimer(0), SaveKeys::ShopManagerTimer());
}

}  // namespace
}  // namespace dulcora
