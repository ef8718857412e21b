/*
 * Shows or hides a badge by comparing the balance with the next upgrade price of one watched
 * object. The kind in objectClass decides both where CheckComponent finds that object and whose
 * price OnBalance asks for. After start-up the wallet's MoneyChange event drives it, and the price
 * is read afresh at each event, so a level-up made in between is taken into account.
 */
#include "upgrades/NotificationUpgrade.h"

#include <optional>
#include <vector>

#include "core/ComponentsManager.h"
#include "core/Wallet.h"
#include "host/AppContext.h"
#include "host/GameObject.h"
#include "host/Scene.h"
#include "logistics/CarStorage.h"
#include "logistics/MainStorage.h"
#include "production/FactoryLineSeller.h"
#include "production/ItemsCreator.h"
#include "shop/ShopLine.h"
#include "upgrades/UpgradeWindowParts.h"

namespace dulcora {

void NotificationUpgrade::Fields(FieldVisitor& f) {
  f("notificationObject", notificationObject);
  f("objectClass", objectClass);
  f("shopLine", shopLine);
  f("_carStorage", _carStorage);
  f("_mainStorage", _mainStorage);
  f("_itemsCreator", _itemsCreator);
}

void NotificationUpgrade::Ops(OpBinder& b) {
  b("CheckComponent", &NotificationUpgrade::CheckComponent);
  b("NotificationToggle", &NotificationUpgrade::NotificationToggle);
}

void NotificationUpgrade::OnSceneStart() {
  // The watched object has to be found before the zero credit below, since that credit makes
  // OnBalance read its price.
  CheckComponent();
  Wallet* wallet = ComponentsManager::Of(app()).PlayerWallet(scene());
  if (wallet == nullptr) return;
  wallet->MoneyChange.AddListener(*this, [this](double balance) { OnBalance(balance); });
  // A zero credit: every listener so far, this badge included, judges the
  // balance at once.
  wallet->SetMoney(0);
}

void NotificationUpgrade::CheckComponent() {
  switch (objectClass) {
    case UpgradeObject::Factory:
      // The machine of the line storage that holds this badge.
      if (FactoryLineSeller* line = GetComponentInParent<FactoryLineSeller>()) {
        // With several machines below the line the first one found is watched; with none the
        // reference is cleared.
        const std::vector<ItemsCreator*> machines = line->GetComponentsInChildren<ItemsCreator>();
        _itemsCreator = machines.empty() ? nullptr : machines.front();
      }
      break;
    case UpgradeObject::Car:
      _carStorage = GetComponentInParent<CarStorage>();
      break;
    case UpgradeObject::Storage:
      _mainStorage = scene().FindObjectOfType<MainStorage>();
      break;
    case UpgradeObject::Shop:
      // The shop line is set on the scene.
      break;
  }
}

void NotificationUpgrade::NotificationToggle(bool isActive) {
  UpgradeWindowParts::SetShown(notificationObject, isActive);
}

void NotificationUpgrade::OnBalance(double balance) {
  // Left empty when there is nothing to watch, which keeps that case apart from a price of 0: a
  // real 0 would show the badge at a balance of 0.
  std::optional<double> price;
  switch (objectClass) {
    case UpgradeObject::Storage:
      if (MainStorage* storage = _mainStorage.get()) price = storage->CostUpgrade();
      break;
    case UpgradeObject::Car:
      if (CarStorage* truck = _carStorage.get()) price = truck->CostUpgrade();
      break;
    case UpgradeObject::Factory:
      if (ItemsCreator* machine = _itemsCreator.get()) price = machine->CostUpgrade();
      break;
    case UpgradeObject::Shop:
      if (ShopLine* line = shopLine.get()) price = static_cast<double>(line->GetCostUpgrade());
      break;
  }
  // Another kind, or a watched object the scene lacks, leaves the badge as it is.
  if (price) NotificationToggle(balance >= *price);
}

}  // namespace dulcora
