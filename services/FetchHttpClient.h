#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "host/MainThreadQueue.h"
#include "platform/Http.h"

namespace dulcora {

// HttpClient over the browser's fetch(), for the game compiled to
// WebAssembly. The request runs in the page's event loop; its result is
// posted to the MainThreadQueue, so the callback runs at a frame start as it
// does natively. Each GET has a total timeout; destroying the client drops
// the callbacks of requests still in flight.
class FetchHttpClient final : public HttpClient {
 public:
  FetchHttpClient(MainThreadQueue& queue, double timeoutSeconds);
  ~FetchHttpClient() override;
  FetchHttpClient(const FetchHttpClient&) = delete;
  FetchHttpClient& operator=(const FetchHttpClient&) = delete;

  void Get(const std::string& url, std::function<void(const HttpResult&)> done) override;
  // The time of the site that served the game, from the Date header of a
  // HEAD request for a file of it: the body is milliseconds since 1970 UTC.
  void GetSiteTime(std::function<void(const HttpResult&)> done);

  // Called from JavaScript when a fetch settles.
  static void Settle(int request, HttpResult result);

 private:
  void Start(const std::string& url, bool siteTime, std::function<void(const HttpResult&)> done);

  MainThreadQueue& queue_;
  const double timeoutSeconds_;
  const std::shared_ptr<bool> alive_;
};

}  // namespace dulcora
