#include "production/ProductionComponents.h"

#include "host/TypeRegistry.h"
#include "logistics/CarStorage.h"
#include "production/Cutter.h"
#include "production/FactoryLineSeller.h"
#include "production/FactoryManager.h"
#include "production/Item.h"
#include "production/ItemCandy.h"
#include "production/ItemTranslate.h"
#include "production/ItemsCreator.h"
#include "production/Manipulator.h"
#include "production/ManipulatorEarn.h"
#include "progression/Tutorial.h"
#include "upgrades/UpgradeItems.h"

namespace dulcora {

void RegisterProductionComponents(TypeRegistry& registry) {
  registry.Register<ItemsCreator>();
  registry.Register<ItemTranslate>();
  registry.Register<Item>();
  registry.Register<ItemCandy>();
  registry.Register<Cutter>();
  registry.Register<Manipulator>();
  registry.Register<ManipulatorEarn>();
  registry.Register<FactoryLineSeller>();
  registry.Register<FactoryManager>();
  // The truck, the tutorial and the milestone panel that production talks
  // to, as far as they exist yet; their own subsystems take them over (a
  // second registration of the same name is harmless).
  registry.Register<CarStorage>();
  registry.Register<Tutorial>();
  registry.Register<UpgradeItems>();
}

}  // namespace dulcora
