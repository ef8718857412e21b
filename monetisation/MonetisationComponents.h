#pragma once

namespace dulcora {

class TypeRegistry;

// The money packs: the purchaser and its window.
void RegisterMonetisationComponents(TypeRegistry& registry);

}  // namespace dulcora
