#include "upgrades/UpgradesComponents.h"

#include "host/TypeRegistry.h"
#include "upgrades/BulkUpgrade.h"
#include "upgrades/CarStorageUpgrade.h"
#include "upgrades/GeneralUpgrades.h"
#include "upgrades/HireFactoryManager.h"
#include "upgrades/NotificationUpgrade.h"
#include "upgrades/UpgradeFactory.h"
#include "upgrades/UpgradeItems.h"
#include "upgrades/UpgradeMainStorage.h"
#include "upgrades/UpgradeShopLine.h"
#include "upgrades/UpgradesManager.h"

namespace dulcora {

void RegisterUpgradesComponents(TypeRegistry& registry) {
  registry.Register<UpgradesManager>();
  registry.Register<UpgradeFactory>();
  registry.Register<CarStorageUpgrade>();
  registry.Register<UpgradeMainStorage>();
  registry.Register<HireFactoryManager>();
  // Production registered the product panel while it was an empty stand-in;
  // this one is the whole panel (the later registration of a name wins).
  registry.Register<UpgradeItems>();
  registry.Register<UpgradeShopLine>();
  registry.Register<GeneralUpgrades>();
  registry.Register<NotificationUpgrade>();
  registry.Register<BulkUpgrade>();
}

}  // namespace dulcora
