#include "logistics/LogisticsComponents.h"

#include "host/TypeRegistry.h"
#include "logistics/MainStorage.h"

namespace dulcora {

void RegisterLogisticsComponents(TypeRegistry& registry) { registry.Register<MainStorage>(); }

}  // namespace dulcora
