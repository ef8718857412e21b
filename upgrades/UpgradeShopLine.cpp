/*
 * Sells three upgrades for the shop as a whole and unlocks further sets of shop objects. OnCreate
 * restores levels, prices, manager time, coefficient and milestone counter from the store, and
 * OnSceneStart then shows the sets those levels have earned. A purchase goes through BuySlot for
 * the payment and SubUpgrade for the effect, after which the level and price are saved. SubUpgrade
 * saves the values it changes itself, so the two methods share the saving between them.
 */
#include "upgrades/UpgradeShopLine.h"

#include "core/GameBalance.h"
#include "core/SaveKeys.h"
#include "core/Wallet.h"
#include "host/Animator.h"
#include "host/AppContext.h"
#include "host/Image.h"
#include "host/ParticleSystem.h"
#include "host/Scene.h"
#include "host/Text.h"
#include "platform/Store.h"
#include "progression/GameUI.h"
#include "shop/ShopLine.h"
#include "upgrades/UpgradeWindowParts.h"

namespace dulcora {

using Parts = UpgradeWindowParts;

void UpgradeShopLine::Fields(FieldVisitor& f) {
  f("_levels", _levels);
  f("_managerTimer", _managerTimer);
  f("_earnMoneyCoefficient", _earnMoneyCoefficient);
  f("_iconInner", _iconInner);
  f("_achivAnimation", _achivAnimation);
  f("_levelDisplayText", _levelDisplayText);
  f("_managerTimerDisplayText", _managerTimerDisplayText);
  f("_costDisplayText", _costDisplayText);
  f("_costUpgrade", _costUpgrade);
  f("_particleManager", _particleManager);
  f("_shopLineObjects", _shopLineObjects);
  f("_shopShowObjects", _shopShowObjects);
  f("_shopHideObjects", _shopHideObjects);
  f("_shopLines", _shopLines);
  f("_wallet", _wallet);
  f("_tempLevel", _tempLevel);
}

void UpgradeShopLine::Ops(OpBinder& b) {
  b("UpgradeButton", &UpgradeShopLine::UpgradeButton);
  b("SubUpgrade", &UpgradeShopLine::SubUpgrade);
  b("UpdateText", &UpgradeShopLine::UpdateText);
  b("CheckShopLine", &UpgradeShopLine::CheckShopLine);
  b("UpdateSpeedManagers", &UpgradeShopLine::UpdateSpeedManagers);
  b("UpdateMarketingManagers", &UpgradeShopLine::UpdateMarketingManagers);
  b("GetManagerTimer", &UpgradeShopLine::GetManagerTimer);
}

void UpgradeShopLine::OnCreate() {
  const Store& store = *app().services().store;
  // Not saved until the first slot-0 purchase.
  _managerTimer = store.HasKey(SaveKeys::ShopManagerTimer())
                      ? store.GetFloat(SaveKeys::ShopManagerTimer())
                      : kManagerTimer;
  for (int i = 0; i < kSlots; ++i) {
    _levels[static_cast<std::size_t>(i)] = store.GetInt(SaveKeys::ShopLevels(i));
    // The price set in the scene stays until a purchase has saved one, and a saved price for a
    // slot the scene's list lacks is skipped.
    if (store.HasKey(SaveKeys::ShopSlotCostUpgrade(i)) &&
        static_cast<std::size_t>(i) < _costUpgrade.size())
      _costUpgrade[static_cast<std::size_t>(i)] = store.GetInt(SaveKeys::ShopSlotCostUpgrade(i));
  }
  _earnMoneyCoefficient = store.GetFloat(SaveKeys::ShopEarnMoneyCoefficient());
  _tempLevel = store.GetInt(SaveKeys::TempLevel());
  FindShopLines();
  _wallet = scene().FindObjectOfType<Wallet>();
  UpdateText();
}

void UpgradeShopLine::OnSceneStart() {
  UpdateSpeedManagers();
  UpdateMarketingManagers();
  // Sets unlocked in earlier games are shown again.
  CheckShopLine();
}

void UpgradeShopLine::UpgradeButton(int id) {
  // Only the three slots are for sale.
  // A press the money cannot pay is told why on the HUD (looked up then:
  // it is rare, and the panel keeps no field for it).
  if (!Parts::BuySlot(app(), scene().FindObjectOfType<GameUI>(), _wallet.get(), id, _levels,
                      _costUpgrade, kPriceGrowth))
    return;
  const auto slot = static_cast<std::size_t>(id);
  SubUpgrade(id);
  Store& store = *app().services().store;
  store.SetInt(SaveKeys::ShopLevels(id), _levels[slot]);
  store.SetInt(SaveKeys::ShopSlotCostUpgrade(id), _costUpgrade[slot]);
  if (ParticleSystem* effect = _particleManager.get()) effect->Play();
  UpdateText();
}

// One purchase of each slot adds 0.5 + 0.3 + 0.3 = 1.1 to the coefficient. Slots 1 and 2 have the
// same effect here and share one milestone counter; an id outside 0 to 2 changes nothing.
void UpgradeShopLine::SubUpgrade(int id) {
  Store& store = *app().services().store;
  switch (id) {
    case 0:
      // No lower bound: bought often enough, the time goes below zero.
      _managerTimer -= 0.1f;
      UpdateSpeedManagers();
      _earnMoneyCoefficient += 0.5f;
      UpdateMarketingManagers();
      store.SetFloat(SaveKeys::ShopEarnMoneyCoefficient(), _earnMoneyCoefficient);
      store.SetFloat(SaveKeys::ShopManagerTimer(), _managerTimer);
      break;
    case 1:
    case 2:
      _earnMoneyCoefficient += 0.3f;
      UpdateMarketingManagers();
      store.SetFloat(SaveKeys::ShopEarnMoneyCoefficient(), _earnMoneyCoefficient);
      _tempLevel = Parts::Incremented(_tempLevel);
      store.SetInt(SaveKeys::TempLevel(), _tempLevel);
      // Slot 1 comes through here too; its purchase leaves _levels[2] alone, so the sets already
      // earned are simply shown again.
      CheckShopLine();
      if (_tempLevel >= kMilestone) {
        if (Animator* achievement = _achivAnimation.get()) achievement->SetTrigger("in");
        // The counter is saved a second time because the value written above was the full count;
        // without that a restart would bring the finished milestone back.
        _tempLevel = 0;
        store.SetInt(SaveKeys::TempLevel(), 0);
      }
      break;
    default:
      break;
  }
}

void UpgradeShopLine::CheckShopLine() {
  // Only slot-2 purchases unlock; unlocked sets stay unlocked.
  if (_levels[2] >= kFirstSet) Unlock(0);
  // Tested on its own, not as an alternative to the first: a saved level past both thresholds has
  // to show both sets at start.
  if (_levels[2] >= kSecondSet) Unlock(1);
  // Gathered after the unlocks, so the list reflects the scene as they leave it.
  FindShopLines();
  UpdateSpeedManagers();
  UpdateMarketingManagers();
}

// The manager time and the coefficient are kept, saved and (the time) shown,
// but the shop lines keep their own sale durations and earnings: these two
// steps deliberately leave the lines as they are.
void UpgradeShopLine::UpdateSpeedManagers() {}

void UpgradeShopLine::UpdateMarketingManagers() {}

void UpgradeShopLine::UpdateText() {
  AppContext& a = app();
  // The level labels set the length of the loop; a price is drawn where both the price label and
  // the price exist at the same index.
  for (std::size_t i = 0; i < _levelDisplayText.size(); ++i) {
    if (i < _levels.size()) Parts::SetText(_levelDisplayText[i], std::to_string(_levels[i]));
    if (i < _costDisplayText.size() && i < _costUpgrade.size())
      Parts::SetText(_costDisplayText[i], Parts::Money(a, _costUpgrade[i]));
  }
  Parts::SetText(_managerTimerDisplayText, Parts::Fixed(a, _managerTimer, 2));
  // Cast to float first, since integer division would give 0 for a count below the milestone.
  if (Image* icon = _iconInner.get())
    icon->SetFillAmount(static_cast<float>(_tempLevel) / static_cast<float>(kMilestone));
}

void UpgradeShopLine::FindShopLines() {
  // Emptied first, because this runs at creation and again from CheckShopLine; otherwise the same
  // lines would be listed twice.
  _shopLines.clear();
  for (ShopLine* line : scene().FindObjectsOfType<ShopLine>()) _shopLines.emplace_back(line);
}

// The three lists are matched by index: set 0 shows entry 0 of the first two and hides entry 0 of
// the third. Their lengths are checked separately, so a set may have no entry in one of them.
void UpgradeShopLine::Unlock(std::size_t set) {
  if (set < _shopLineObjects.size()) Parts::SetShown(_shopLineObjects[set], true);
  if (set < _shopShowObjects.size()) Parts::SetShown(_shopShowObjects[set], true);
  if (set < _shopHideObjects.size()) Parts::SetShown(_shopHideObjects[set], false);
}

}  // namespace dulcora
