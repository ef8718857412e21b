#pragma once
#include <functional>
#include <string>

namespace dulcora {

struct HttpResult {
  bool ok = false;
  long status = 0;      // HTTP status when a response arrived
  std::string body;     // response text when ok
  std::string error;    // why it failed when not ok
};

// One GET returning text or an error. The callback runs on the main thread,
// at a frame start after the request finished.
class HttpClient {
 public:
  virtual ~HttpClient() = default;
  virtual void Get(const std::string& url, std::function<void(const HttpResult&)> done) = 0;
};

}  // namespace dulcora
