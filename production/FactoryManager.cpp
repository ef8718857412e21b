/*
 * Sells factory lines and switches the objects that show each line's state. OnSceneStart finds the
 * player data and the wallet, fills in the texts and calls CheckFactory. That method works out the
 * looks from the player's level and purchase record, so BuyFactory only has to pay, record the
 * purchase and call it again. The lists run in parallel, indexed by line.
 */
#include "production/FactoryManager.h"

#include <string>

#include "analytics/GAEvents.h"
#include "core/FormatMoneys.h"
#include "core/PlayerData.h"
#include "core/Wallet.h"
#include "host/AppContext.h"
#include "host/GameObject.h"
#include "host/Scene.h"
#include "host/Text.h"
#include "platform/Localization.h"
#include "progression/GameUI.h"
#include "upgrades/UpgradeWindowParts.h"

namespace dulcora {

namespace {


// Both the lookup key and the text shown when there is no localization service, so the markup and
// spacing must match the locale tables.
constexpr std::string_view kUnlocksAt = "Unlocks at <br> level";

// A missing entry or an empty reference is skipped, so the object lists may differ in length.
void SetShown(const std::vector<ObjectRef>& list, std::size_t i, bool shown) {
  if (i < list.size())
    if (GameObject* o = list[i].get()) o->SetActive(shown);
}

}  // namespace

void FactoryManager::Fields(FieldVisitor& f) {
  f("_factoryPrice", _factoryPrice);
  f("levelToOpen", levelToOpen);
  f("priceDisplayText", priceDisplayText);
  f("levelDisplayText", levelDisplayText);
  f("_unloksItems", _unloksItems);
  f("_unlokedItems", _unlokedItems);
  f("_factoryObjects", _factoryObjects);
  f("_factoryBlackObjects", _factoryBlackObjects);
  f("_playerData", _playerData);
  f("_wallet", _wallet);
}

void FactoryManager::Ops(OpBinder& b) {
  b("BuyFactory", &FactoryManager::BuyFactory);
  b("CheckFactory", &FactoryManager::CheckFactory);
  b("UpdateText", &FactoryManager::UpdateText);
}

void FactoryManager::OnSceneStart() {
  _playerData = scene().FindObjectOfType<PlayerData>();
  _wallet = scene().FindObjectOfType<Wallet>();
  UpdateText();
  CheckFactory();
}

std::string FactoryManager::Term(std::string_view term) {
  const Localization* localization = app().services().localization;
  return localization != nullptr ? localization->Term(term) : std::string(term);
}

void FactoryManager::UpdateText() {
  const Culture& culture = *app().services().culture;
  for (std::size_t i = 0; i < _factoryPrice.size(); ++i) {
    if (Text* price = At(priceDisplayText, i))
      price->SetText(FormatMoneys::FormatMoney(_factoryPrice[i], culture));
    // A label without a matching levelToOpen entry keeps the text it has.
    if (Text* level = At(levelDisplayText, i); level != nullptr && i < levelToOpen.size())
      level->SetText(Term(kUnlocksAt) + " " + std::to_string(levelToOpen[i]));
  }
}

// Without player data nothing counts as bought. The range is checked before the index is used, so
// any entry number may be passed.
bool FactoryManager::Bought(int entry) const {
  const PlayerData* player = _playerData.get();
  return player != nullptr && entry >= 0 && entry < PlayerData::kFactoryLines &&
         player->_openedFactoryLine[static_cast<std::size_t>(entry)] > 0;
}

void FactoryManager::CheckFactory() {
  PlayerData* player = _playerData.get();
  if (player == nullptr) return;
  const std::int64_t level = player->GetLevel();
  for (int i = kFirstBoughtEntry; i < PlayerData::kFactoryLines; ++i) {
    const auto entry = static_cast<std::size_t>(i);
    if (entry >= levelToOpen.size()) break;
    // levelToOpen counts levels as the player sees them.
    if (level >= static_cast<std::int64_t>(levelToOpen[entry]) - 1 && !Bought(i)) {
      // With levelToOpen at 5, the line becomes available at stored level 4. Bought lines are left
      // out, or their buy control would come back at each check.
      SetShown(_unloksItems, entry, false);
      SetShown(_unlokedItems, entry, true);
    }
  }
  for (std::size_t entry = 0; entry < _unloksItems.size(); ++entry) {
    if (!Bought(static_cast<int>(entry))) continue;
    SetShown(_unloksItems, entry, false);
    SetShown(_unlokedItems, entry, false);
    SetShown(_factoryBlackObjects, entry, false);
    SetShown(_factoryObjects, entry, true);
  }
}

void FactoryManager::BuyFactory(int id) {
  // Only entries the player data can record are sold, and line 0 is owned
  // already; anything else would take the money for nothing.
  if (id < kFirstBoughtEntry || id >= PlayerData::kFactoryLines ||
      static_cast<std::size_t>(id) >= _factoryPrice.size())
    return;
  Wallet* wallet = _wallet.get();
  PlayerData* player = _playerData.get();
  if (wallet == nullptr || player == nullptr) return;
  const double price = _factoryPrice[static_cast<std::size_t>(id)];
  // Too little money is told on the HUD, as the upgrade windows' buys are.
  if (!UpgradeWindowParts::CanPay(app(), scene().FindObjectOfType<GameUI>(), *wallet, price))
    return;
  // SetMoney takes a change rather than a new balance, hence the minus sign. All refusals come
  // before this line, so no money is taken without the purchase being recorded next.
  wallet->SetMoney(-price);
  player->BuyFactoryData(id);
  // The event counts lines from 1: buying entry 1 reports Unlocked_Machines_2.
  GAEvents::Event(app(), "Unlocked_Machines_" + std::to_string(id + 1), 1);
  // Has to follow BuyFactoryData, because the looks are read from the purchase record.
  CheckFactory();
}

}  // namespace dulcora
