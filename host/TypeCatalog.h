#pragma once
#include "host/Field.h"

namespace dulcora {

class TypeRegistry;

// Every registered component type with its declared fields (at their default
// values) and operations: what a scene may set and what controls may call.
Json DescribeTypes(const TypeRegistry& types);

}  // namespace dulcora
