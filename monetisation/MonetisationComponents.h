#pragma once

namespace dulcora {

class TypeRegistry;

// The rewarded-video flow, and the money packs: the purchaser and its window.
void RegisterMonetisationComponents(TypeRegistry& registry);

}  // namespace dulcora
