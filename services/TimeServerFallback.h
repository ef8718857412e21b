#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Http.h"

namespace dulcora {

// The daily bonus's time server where a site may have none. Every web server
// sends its time in the Date header of each answer, so when no time server is
// set (an empty URL) or it fails, the site that served the game is asked for
// its time instead, and the answer is written as a time server writes it:
// "dd-MM-yyyy hh:mm:ss:tt", in UTC. When neither answers, the request fails
// with both reasons, as a failed time server does. Requests to other URLs go
// to the inner client untouched.
class TimeServerFallback final : public HttpClient {
 public:
  // Asks the site for its time; `done` gets an ok answer whose body is the
  // milliseconds since 1970-01-01 UTC, or the failure.
  using SiteClock = std::function<void(std::function<void(const HttpResult&)>)>;

  TimeServerFallback(std::unique_ptr<HttpClient> inner, std::string timeServerUrl,
                     SiteClock siteClock);

  void Get(const std::string& url, std::function<void(const HttpResult&)> done) override;

  // The time server's text of a site's time (milliseconds since 1970 UTC);
  // nothing when the text is not such a time.
  static std::optional<std::string> ServerText(const std::string& millis);

 private:
  void AskSite(std::string timeServerError, std::function<void(const HttpResult&)> done);

  std::unique_ptr<HttpClient> inner_;
  const std::string timeServerUrl_;
  SiteClock siteClock_;
};

}  // namespace dulcora
