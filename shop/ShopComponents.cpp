/*
 * Adds the shop's component types to the registry passed in, one call per type; the registry stays
 * the caller's.
 */
#include "shop/ShopComponents.h"

#include "host/TypeRegistry.h"
#include "shop/Buyer.h"
#include "shop/ExpandShop.h"
#include "shop/OpenShopLine.h"
#include "shop/ShopLine.h"
#include "shop/Statistics.h"

namespace dulcora {

void RegisterShopComponents(TypeRegistry& registry) {
  registry.Register<ShopLine>();
  registry.Register<Buyer>();
  registry.Register<OpenShopLine>();
  registry.Register<ExpandShop>();
  registry.Register<Statistics>();
}

}  // namespace dulcora
