#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "host/Operation.h"

namespace dulcora {

class Component;

// Looks up and runs a component's declared operations by name.
class OpTable {
 public:
  static bool Has(Component& component, std::string_view op);
  static OpResult Call(Component& component, std::string_view op, const std::vector<Json>& args);
  static std::vector<std::string> Names(Component& component);
};

}  // namespace dulcora
