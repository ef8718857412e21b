/*
 * Builds a list pairing save keys with the kind of value stored under each. Single keys come
 * first, then those repeated per factory line, shop line, slot and pack, 173 entries in all. The
 * list is built anew on each call.
 */
#include "core/SaveKeys.h"

namespace dulcora {

std::vector<SaveKeys::Entry> SaveKeys::Every() {
  // These counts are kept by hand: five matches PlayerData::kFactoryLines and the factory and
  // truck balance rows, four the ShopLines rows, so adding a line means changing each place.
  constexpr int kFactoryLines = 5;
  constexpr int kShopLines = 4;
  constexpr int kSlots = 3;
  constexpr int kPacks = 5;
  constexpr int kMainStorage = 0;
  using K = StoreKind;
  // The kind follows the accessor used for the key: Level is Int because PlayerData goes through
  // GetInt and SetInt.
  std::vector<Entry> out = {
      {Money(), K::String},
      {MoneyUnreadable(), K::String},
      {Level(), K::Int},
      {ExpandShopLevel(), K::Int},
      {ProgressMainStorageValue(), K::Int},
      {ShopEarnMoneyCoefficient(), K::Float},
      {ShopManagerTimer(), K::Float},
      {TempLevel(), K::Int},
      {CurrLevelExp(), K::String},
      {CurrLevelExpUnreadable(), K::String},
      {LastWatchDate(), K::String},
      {Tutorial(), K::Int},
      {TutorialDone(), K::Int},
      {ArrowPointer(), K::Int},
      {OfflineTime(), K::String},
      {BonusDay(), K::Int},
      {PlayDate(), K::String},
      {PushTime(), K::Int},
      {MainStorage(kMainStorage), K::Int},
      {MainStorageVolume(kMainStorage), K::Int},
      {LevelMainStorage(kMainStorage), K::Int},
      {MainStorageCostUpgrade(kMainStorage), K::Int},
  };
  for (int i = 0; i < kFactoryLines; ++i) {
    const std::vector<Entry> line = {
        {OpenedFactoryLine(i), K::Int},
        {CakeSpeed(i), K::Float},
        {CreateTimer(i), K::Float},
        {AnimationSpeed(i), K::Float},
        {ItemLevel(i), K::Int},
        {LineAutomaticCreator(i), K::Int},
        {ItemCostUpgrade(i), K::Int},
        {StorageLines(i), K::Int},
        {LineAutomatic(i), K::Int},
        {CarLevel(i), K::Int},
        {CarStorage(i), K::Int},
        {CarAutomatic(i), K::Int},
        {CarTimer(i), K::Float},
        {CostCarUpgrade(i), K::Int},
        {ProgressFactoryValue(i), K::Int},
        {ProgressCarValue(i), K::Int},
        {ItemLevelTemp(i), K::Int},
        {ItemEarnMoneyCoefficient(i), K::Float},
    };
    out.insert(out.end(), line.begin(), line.end());
    // Slot keys take the line, then the slot, so one factory line adds 18 + 3 x 2 = 24 entries and
    // five lines add 120.
    for (int s = 0; s < kSlots; ++s) {
      out.push_back({ItemLevels(i, s), K::Int});
      out.push_back({ItemSlotCostUpgrade(i, s), K::Int});
    }
  }
  for (int i = 0; i < kShopLines; ++i) {
    const std::vector<Entry> line = {
        {LevelSeller(i), K::Int},          {ManagerTimer(i), K::Float},
        {SellingManager(i), K::Int},       {ShopLinePreferens(i), K::Int},
        {ProgressManagerValue(i), K::Int},
    };
    out.insert(out.end(), line.begin(), line.end());
  }
  // These slot keys carry no line index, so they are added once, outside the shop line loop.
  for (int s = 0; s < kSlots; ++s) {
    out.push_back({ShopLevels(s), K::Int});
    out.push_back({ShopSlotCostUpgrade(s), K::Int});
  }
  for (int p = 0; p < kPacks; ++p) out.push_back({PriceProductText(p), K::String});
  return out;
}

}  // namespace dulcora
