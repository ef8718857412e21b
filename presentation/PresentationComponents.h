#pragma once

namespace dulcora {

class TypeRegistry;

// Camera panning, sound effects, the pointer cursor and the garlands.
void RegisterPresentationComponents(TypeRegistry& registry);

}  // namespace dulcora
