#pragma once
#include <string>

namespace dulcora {

class AppContext;

// The single entry point for named design events.
class GAEvents {
 public:
  // Sends eventName with value as a single-precision number.
  static void Event(AppContext& app, const std::string& eventName, int value);
};

}  // namespace dulcora
