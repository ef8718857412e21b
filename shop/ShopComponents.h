#pragma once

namespace dulcora {

class TypeRegistry;

// The shop lines and their customers, the shop-line purchase, the shop
// expansion and the statistics window.
void RegisterShopComponents(TypeRegistry& registry);

}  // namespace dulcora
