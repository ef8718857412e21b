#pragma once

namespace dulcora {

class TypeRegistry;

// The HUD with experience and level rewards, offline earnings, the daily
// bonus, the tutorial and the pointer arrow.
void RegisterProgressionComponents(TypeRegistry& registry);

}  // namespace dulcora
