#pragma once

namespace dulcora {

class TypeRegistry;

// Every component type of the game, by the names the game scene uses.
void RegisterGameComponents(TypeRegistry& registry);

}  // namespace dulcora
