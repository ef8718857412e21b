/*
 * Sells three upgrades for one product line and keeps their levels, prices and earnings
 * coefficient in the store under keys made with _id. OnCreate loads the saved state; UpgradeButton
 * lets BuySlot settle the payment, applies the slot's effect through SubUpgrade, saves and
 * redraws. The effect has to come before the save, because SubUpgrade may have just raised the
 * coefficient that is written.
 */
#include "upgrades/UpgradeItems.h"

#include "core/GameBalance.h"
#include "core/SaveKeys.h"
#include "core/Wallet.h"
#include "host/Animator.h"
#include "host/AppContext.h"
#include "host/Image.h"
#include "host/Scene.h"
#include "host/Text.h"
#include "platform/Store.h"
#include "production/ItemsCreator.h"
#include "progression/GameUI.h"
#include "upgrades/UpgradeWindowParts.h"

namespace dulcora {

using Parts = UpgradeWindowParts;

void UpgradeItems::Fields(FieldVisitor& f) {
  f("_id", _id);
  f("_levels", _levels);
  f("_costUpgrade", _costUpgrade);
  f("_achivAnimation", _achivAnimation);
  f("_levelDisplayText", _levelDisplayText);
  f("_costDisplayText", _costDisplayText);
  f("_itemsCreator", _itemsCreator);
  f("_itemIconProgress", _itemIconProgress);
  f("_wallet", _wallet);
  f("_itemLevelTemp", _itemLevelTemp);
  f("_earnMoneyCoefficient", _earnMoneyCoefficient);
}

void UpgradeItems::Ops(OpBinder& b) {
  b("UpgradeButton", &UpgradeItems::UpgradeButton);
  b("SubUpgrade", &UpgradeItems::SubUpgrade);
  b("UpdateText", &UpgradeItems::UpdateText);
}

void UpgradeItems::OnCreate() {
  _wallet = scene().FindObjectOfType<Wallet>();
  const Store& store = *app().services().store;
  for (int i = 0; i < kSlots; ++i) {
    _levels[static_cast<std::size_t>(i)] = store.GetInt(SaveKeys::ItemLevels(_id, i));
    // A saved price replaces the scene's only when there is one.
    if (store.HasKey(SaveKeys::ItemSlotCostUpgrade(_id, i)) &&
        static_cast<std::size_t>(i) < _costUpgrade.size())
      _costUpgrade[static_cast<std::size_t>(i)] =
          store.GetInt(SaveKeys::ItemSlotCostUpgrade(_id, i));
  }
  _itemLevelTemp = store.GetInt(SaveKeys::ItemLevelTemp(_id));
  _earnMoneyCoefficient = store.GetFloat(SaveKeys::ItemEarnMoneyCoefficient(_id));
  UpdateText();
}

void UpgradeItems::UpgradeButton(int id) {
  // Only the three slots are for sale.
  // A press the money cannot pay is told why on the HUD (looked up then:
  // it is rare, and the panel keeps no field for it).
  if (!Parts::BuySlot(app(), scene().FindObjectOfType<GameUI>(), _wallet.get(), id, _levels,
                      _costUpgrade, kPriceGrowth))
    return;
  const auto slot = static_cast<std::size_t>(id);
  SubUpgrade(id);
  Store& store = *app().services().store;
  store.SetInt(SaveKeys::ItemLevels(_id, id), _levels[slot]);
  store.SetInt(SaveKeys::ItemSlotCostUpgrade(_id, id), _costUpgrade[slot]);
  store.SetFloat(SaveKeys::ItemEarnMoneyCoefficient(_id), _earnMoneyCoefficient);
  UpdateText();
}

// Applies the effect alone, without payment; an id other than 0 to 2 does nothing. The coefficient
// is not saved here but by UpgradeButton.
void UpgradeItems::SubUpgrade(int id) {
  ItemsCreator* machine = _itemsCreator.get();
  switch (id) {
    case 0:
      if (machine != nullptr) machine->UpdateSpeed();
      break;
    case 1:
      // The counter runs 1, 2, 3: the third purchase fires the animation, raises the machine's
      // item level and puts the counter back to 0.
      _itemLevelTemp = Parts::Incremented(_itemLevelTemp);
      if (_itemLevelTemp >= kMilestone) {
        if (Animator* achievement = _achivAnimation.get()) achievement->SetTrigger("in");
        if (machine != nullptr) machine->UpdateItemLevel();
        _itemLevelTemp = 0;
      }
      _earnMoneyCoefficient += 0.5f;
      // Saved after the reset, so a completed milestone is stored as 0 and is not counted again
      // after a restart.
      app().services().store->SetInt(SaveKeys::ItemLevelTemp(_id), _itemLevelTemp);
      break;
    case 2:
      _earnMoneyCoefficient += 0.3f;
      break;
    default:
      break;
  }
}

void UpgradeItems::UpdateText() {
  AppContext& a = app();
  // The label and price lists may differ in length, so an index is checked before use. The loop
  // runs over the level labels, so a price label beyond them is not updated.
  for (std::size_t i = 0; i < _levelDisplayText.size(); ++i) {
    if (i < _levels.size()) Parts::SetText(_levelDisplayText[i], std::to_string(_levels[i]));
    if (i < _costDisplayText.size() && i < _costUpgrade.size())
      Parts::SetText(_costDisplayText[i], Parts::Money(a, _costUpgrade[i]));
  }
  // One purchase of three fills the icon to about 0.33, two to about 0.67, and the reset empties
  // it again. The casts matter: integer division would give 0 for both.
  if (Image* icon = _itemIconProgress.get())
    icon->SetFillAmount(static_cast<float>(_itemLevelTemp) / static_cast<float>(kMilestone));
}

}  // namespace dulcora
