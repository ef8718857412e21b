#pragma once
#include <string>
#include <vector>

#include "platform/Store.h"

namespace dulcora {

// Every key of the saved-state store is composed here and nowhere else, so
// that two features can never write the same text by accident. Keys are plain
// concatenations of fixed texts and indices in decimal (docs/save-keys.md).
class SaveKeys {
 public:
  // Economy core.
  static std::string Money() { return "_money"; }
  // Where an unreadable "_money" text is kept before the wallet starts over.
  static std::string MoneyUnreadable() { return "_moneyUnreadable"; }
  static std::string Level() { return "_level"; }
  static std::string OpenedFactoryLine(int number) { return Fixed("_openedFactoryLine", number); }
  // Present once the entries above are numbered by line index (entry i is
  // line i); saves without it numbered them from line 1 (entry i was line i + 1).
  static std::string OpenedFactoryLineByIndex() { return "_openedFactoryLineByIndex"; }

  // Production.
  static std::string CakeSpeed(int line) { return Indexed(line, "_cakeSpeed"); }
  static std::string CreateTimer(int line) { return Indexed(line, "_createTimer"); }
  static std::string AnimationSpeed(int line) { return Indexed(line, "_animationSpeed"); }
  static std::string ItemLevel(int line) { return Indexed(line, "_itemLevel"); }
  static std::string LineAutomaticCreator(int line) {
    return Indexed(line, "_lineAutomaticCreator");
  }
  static std::string ItemCostUpgrade(int line) { return Indexed(line, "_costUpgrade"); }
  static std::string StorageLines(int line) { return Fixed("storageLines", line); }
  static std::string LineAutomatic(int line) { return Fixed("_lineAutomatic", line); }

  // Logistics.
  static std::string CarLevel(int line) { return Fixed("car_level", line); }
  static std::string CarStorage(int line) { return Fixed("car_storage", line); }
  static std::string CarAutomatic(int line) { return Fixed("_carAutomatic", line); }
  static std::string CarTimer(int line) { return Fixed("car_timer", line); }
  static std::string CostCarUpgrade(int line) { return Fixed("costCarUpgrade", line); }
  static std::string MainStorage(int index) { return Fixed("mainStorage", index); }
  static std::string MainStorageVolume(int index) { return Fixed("mainStorageVolume", index); }
  static std::string LevelMainStorage(int index) { return Fixed("_levelMainStorage", index); }
  // Not "_costUpgrade" + index: with index 0 that is the shop milestone
  // panel's slot-0 price key, and the two prices are independent.
  static std::string MainStorageCostUpgrade(int index) {
    return Fixed("_costUpgradeMainStorage", index);
  }

  // Shop.
  static std::string LevelSeller(int line) { return Fixed("_levelSeller", line); }
  static std::string ManagerTimer(int line) { return Fixed("_managerTimer", line); }
  static std::string SellingManager(int line) { return Fixed("_sellingManager", line); }
  static std::string ShopLinePreferens(int number) { return Fixed("shopLinePreferens", number); }
  static std::string ExpandShopLevel() { return "expandShopLevel"; }

  // Upgrade windows and milestones.
  static std::string ProgressManagerValue(int line) { return Fixed("progressManagerValue", line); }
  static std::string ProgressFactoryValue(int line) { return Fixed("progressFactoryValue", line); }
  static std::string ProgressCarValue(int line) { return Fixed("progressCarValue", line); }
  static std::string ProgressMainStorageValue() { return "progressMainStorageValue"; }
  static std::string ItemLevels(int line, int slot) { return Indexed(line, "_levels", slot); }
  static std::string ItemSlotCostUpgrade(int line, int slot) {
    return Indexed(line, "_costUpgrade", slot);
  }
  static std::string ItemLevelTemp(int line) { return Indexed(line, "_itemLevelTemp"); }
  static std::string ItemEarnMoneyCoefficient(int line) {
    return Indexed(line, "_earnMoneyCoefficient");
  }
  static std::string ShopLevels(int slot) { return Fixed("_levels", slot); }
  static std::string ShopSlotCostUpgrade(int slot) { return Fixed("_costUpgrade", slot); }
  static std::string ShopEarnMoneyCoefficient() { return "_earnMoneyCoefficient"; }
  static std::string ShopManagerTimer() { return "_managerTimer"; }
  static std::string TempLevel() { return "_tempLevel"; }

  // Progression and retention.
  static std::string CurrLevelExp() { return "_currLevelExp"; }
  // Where an unreadable "_currLevelExp" text is kept before experience starts over.
  static std::string CurrLevelExpUnreadable() { return "_currLevelExpUnreadable"; }
  static std::string LastWatchDate() { return "LastWatchDate"; }
  static std::string Tutorial() { return "Tutorial"; }
  static std::string TutorialDone() { return "TutorialDone"; }
  static std::string ArrowPointer() { return "Arrow_Pointer"; }
  static std::string OfflineTime() { return "OfflineTime"; }
  static std::string BonusDay() { return "_bonusDay"; }
  static std::string PlayDate() { return "PlayDate"; }

  // Monetisation and notifications.
  static std::string PriceProductText(int pack) { return Fixed("_priceProductText", pack); }
  static std::string PushTime() { return "PushTime"; }

  // Every key the game can write or read, with its kind, for every index the
  // scene can hold (5 factory lines and trucks, 4 shop lines, one main
  // storage, 3 milestone slots, 5 money packs).
  struct Entry {
    std::string key;
    StoreKind kind;
  };
  static std::vector<Entry> Every();

 private:
  static std::string Fixed(const char* text, int index) { return text + std::to_string(index); }
  static std::string Indexed(int index, const char* text) { return std::to_string(index) + text; }
  static std::string Indexed(int index, const char* text, int second) {
    return std::to_string(index) + text + std::to_string(second);
  }
};

}  // namespace dulcora
