/*
 * Makes the purchaser, its window and the rewarded-ad component known to the type registry in a
 * single call.
 */
#include "monetisation/MonetisationComponents.h"

#include "host/TypeRegistry.h"
#include "monetisation/MAXReward.h"
#include "monetisation/PurchaseUI.h"
#include "monetisation/Purchaser.h"

namespace dulcora {

void RegisterMonetisationComponents(TypeRegistry& registry) {
  registry.Register<Purchaser>();
  registry.Register<PurchaseUI>();
  registry.Register<MAXReward>();
}

}  // namespace dulcora
