#include "logistics/LogisticsComponents.h"

#include "host/TypeRegistry.h"
#include "logistics/CarStorage.h"
#include "logistics/MainStorage.h"

namespace dulcora {

void RegisterLogisticsComponents(TypeRegistry& registry) {
  registry.Register<MainStorage>();
  // Production registered the truck while it was a stand-in; this one is the
  // whole truck (the later registration of a name wins).
  registry.Register<CarStorage>();
}

}  // namespace dulcora
