#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace dulcora {

// The host's diagnostic log: plain lines, no levels.
class Log {
 public:
  virtual ~Log() = default;
  virtual void Write(std::string_view line) = 0;
};

}  // namespace dulcora
