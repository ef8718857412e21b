#include "core/GameComponents.h"

#include "host/TypeRegistry.h"

namespace dulcora {

void RegisterGameComponents(TypeRegistry&) {
  // The game's subsystems register their component types here as they land.
}

}  // namespace dulcora
