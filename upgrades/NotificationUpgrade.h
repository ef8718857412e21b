#pragma once
#include "host/Component.h"
#include "upgrades/UpgradeObject.h"

namespace dulcora {

class CarStorage;
class ItemsCreator;
class MainStorage;
class ShopLine;

// An upgrade badge on an upgradeable object: shown while the balance covers
// that object's next upgrade, judged at every change of the balance.
class NotificationUpgrade final : public Component {
  DULCORA_COMPONENT(NotificationUpgrade)
 public:
  void Fields(FieldVisitor& f) override;
  void Ops(OpBinder& b) override;
  void OnSceneStart() override;

  void CheckComponent();
  void NotificationToggle(bool isActive);

  ObjectRef notificationObject;
  UpgradeObject objectClass = UpgradeObject::Storage;
  Ref<ShopLine> shopLine;
  Ref<CarStorage> _carStorage;
  Ref<MainStorage> _mainStorage;
  Ref<ItemsCreator> _itemsCreator;

 private:
  void OnBalance(double balance);
};

}  // namespace dulcora
