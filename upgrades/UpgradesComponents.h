#pragma once

namespace dulcora {

class TypeRegistry;

// The upgrade and hiring windows, the milestone panels, the cheapest-upgrade
// button and the upgrade badges.
void RegisterUpgradesComponents(TypeRegistry& registry);

}  // namespace dulcora
