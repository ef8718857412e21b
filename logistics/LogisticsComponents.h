#pragma once

namespace dulcora {

class TypeRegistry;

// The trucks and the main storage.
void RegisterLogisticsComponents(TypeRegistry& registry);

}  // namespace dulcora
