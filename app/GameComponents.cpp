#include "app/GameComponents.h"

#include "analytics/AnalyticsComponents.h"
#include "core/PlayerData.h"
#include "core/Wallet.h"
#include "host/TypeRegistry.h"
#include "logistics/LogisticsComponents.h"
#include "monetisation/MonetisationComponents.h"
#include "presentation/PresentationComponents.h"
#include "production/ProductionComponents.h"
#include "progression/ProgressionComponents.h"
#include "shop/ShopComponents.h"
#include "upgrades/UpgradesComponents.h"

namespace dulcora {

void RegisterGameComponents(TypeRegistry& registry) {
  // Economy core.
  registry.Register<Wallet>();
  registry.Register<PlayerData>();
  // Production (with the stand-ins of later subsystems it calls), then the
  // subsystems that complete them.
  RegisterProductionComponents(registry);
  RegisterLogisticsComponents(registry);
  // Shop.
  RegisterShopComponents(registry);
  // Upgrades (completing production's milestone panel stand-in).
  RegisterUpgradesComponents(registry);
  // Progression (completing the tutorial stand-in).
  RegisterProgressionComponents(registry);
  // Monetisation, analytics and presentation.
  RegisterMonetisationComponents(registry);
  RegisterAnalyticsComponents(registry);
  RegisterPresentationComponents(registry);
}

}  // namespace dulcora
