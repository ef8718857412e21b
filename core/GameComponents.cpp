#include "core/GameComponents.h"

#include "analytics/AdjustCustom.h"
#include "analytics/AppMetEvents.h"
#include "analytics/FBAnalytic.h"
#include "core/PlayerData.h"
#include "core/Wallet.h"
#include "host/TypeRegistry.h"
#include "logistics/LogisticsComponents.h"
#include "progression/GameUI.h"

namespace dulcora {

void RegisterGameComponents(TypeRegistry& registry) {
  // Economy core.
  registry.Register<Wallet>();
  registry.Register<PlayerData>();
  // Progression.
  registry.Register<GameUI>();
  // Logistics.
  RegisterLogisticsComponents(registry);
  // Analytics.
  registry.Register<AppMetEvents>();
  registry.Register<FBAnalytic>();
  registry.Register<AdjustCustom>();
}

}  // namespace dulcora
