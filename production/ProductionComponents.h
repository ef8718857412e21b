#pragma once

namespace dulcora {

class TypeRegistry;

// Every component type of production, by the names scenes use.
void RegisterProductionComponents(TypeRegistry& registry);

}  // namespace dulcora
