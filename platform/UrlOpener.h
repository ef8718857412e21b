#pragma once
#include <string>

namespace dulcora {

// Opens a URL with the system's handler (the browser).
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  virtual void Open(const std::string& url) = 0;
};

}  // namespace dulcora
