#include "core/GameComponents.h"

#include "analytics/AnalyticsComponents.h"
#include "core/PlayerData.h"
#include "core/Wallet.h"
#include "host/TypeRegistry.h"
#include "logistics/LogisticsComponents.h"
#include "monetisation/MonetisationComponents.h"
#include "presentation/PresentationComponents.h"
#include "production/ProductionComponents.h"
#include "progression/GameUI.h"

namespace dulcora {

void RegisterGameComponents(TypeRegistry& registry) {
  // Economy core.
  registry.Register<Wallet>();
  registry.Register<PlayerData>();
  // Production (with the stand-ins of later subsystems it calls), then the
  // subsystems that complete them.
  RegisterProductionComponents(registry);
  RegisterLogisticsComponents(registry);
  // Progression.
  registry.Register<GameUI>();
  // Monetisation, analytics and presentation.
  RegisterMonetisationComponents(registry);
  RegisterAnalyticsComponents(registry);
  RegisterPresentationComponents(registry);
}

}  // namespace dulcora
