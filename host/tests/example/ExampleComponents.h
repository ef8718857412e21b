#pragma once

namespace dulcora {

class TypeRegistry;

// The small components of the example scene, which show the engine at work.
void RegisterExampleComponents(TypeRegistry& registry);

}  // namespace dulcora
