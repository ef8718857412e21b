#pragma once

namespace dulcora {

class TypeRegistry;

// Sound effects, the pointer cursor and the garlands.
void RegisterPresentationComponents(TypeRegistry& registry);

}  // namespace dulcora
