/*
 * Adds four analytics components to the type registry, so that scene data can name them by type.
 * GAEvents is no component and needs no entry.
 */
#include "analytics/AnalyticsComponents.h"

#include "analytics/AdjustCustom.h"
#include "analytics/AppMetEvents.h"
#include "analytics/FBAnalytic.h"
#include "analytics/PushNatification.h"
#include "host/TypeRegistry.h"

namespace dulcora {

void RegisterAnalyticsComponents(TypeRegistry& registry) {
  registry.Register<AppMetEvents>();
  registry.Register<FBAnalytic>();
  registry.Register<AdjustCustom>();
  registry.Register<PushNatification>();
}

}  // namespace dulcora
