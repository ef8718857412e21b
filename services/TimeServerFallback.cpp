/*
 * Get passes on a URL that is not the time server's; otherwise it asks that server first, or goes
 * straight to AskSite when the URL is empty. AskSite turns the site's milliseconds into the final
 * body through ServerText, or joins the failure reasons into one error. Each branch either hands
 * `done` on or calls it once. The callback given to the inner client holds `this`, so this object
 * must still exist when a time server failure arrives.
 */
#include "services/TimeServerFallback.h"

#include <charconv>
#include <utility>

#include "platform/Clock.h"
#include "platform/Culture.h"

namespace dulcora {
namespace {

// 9999-12-31 23:59:59.999 UTC: the last time the four-digit year holds.
constexpr std::int64_t kLastMillis = 253402300799999;

}  // namespace

TimeServerFallback::TimeServerFallback(std::unique_ptr<HttpClient> inner, std::string timeServerUrl,
                                       SiteClock siteClock)
    : inner_(std::move(inner)),
      timeServerUrl_(std::move(timeServerUrl)),
      siteClock_(std::move(siteClock)) {}

void TimeServerFallback::Get(const std::string& url, std::function<void(const HttpResult&)> done) {
  if (url != timeServerUrl_) {
    inner_->Get(url, std::move(done));
    return;
  }
  if (url.empty()) {
    AskSite("", std::move(done));
    return;
  }
  inner_->Get(url, [this, done = std::move(done)](const HttpResult& result) mutable {
    if (result.ok)
      done(result);
    else
      AskSite(result.error, std::move(done));
  });
}

void TimeServerFallback::AskSite(std::string timeServerError,
                                 std::function<void(const HttpResult&)> done) {
  siteClock_([timeServerError = std::move(timeServerError),
              done = std::move(done)](const HttpResult& site) {
    HttpResult answer = site;
    std::string why = site.error;
    if (site.ok) {
      if (auto text = ServerText(site.body)) {
        answer.body = std::move(*text);
        done(answer);
        return;
      }
      why = "not a time: " + site.body;
    }
    answer.ok = false;
    answer.body.clear();
    // An empty first error drops its half: "timeout" and "refused" give "timeout; the site's time:
    // refused".
    answer.error = timeServerError.empty() ? "the site's time: " + why
                                           : timeServerError + "; the site's time: " + why;
    done(answer);
  });
}

std::optional<std::string> TimeServerFallback::ServerText(const std::string& millis) {
  std::int64_t ms = 0;
  const char* end = millis.data() + millis.size();
  const auto [stop, error] = std::from_chars(millis.data(), end, ms);
  // The whole text must be one number: "12x" stops before the end, and overflow sets the error.
  // The upper bound also keeps ms * 1000 near 2.5e17, inside 64 bits.
  if (error != std::errc() || stop != end || millis.empty() || ms < 0 || ms > kLastMillis)
    return std::nullopt;
  return FormatDateInvariant(DateTime{ms * 1000}, "dd-MM-yyyy hh:mm:ss:tt");
}

}  // namespace dulcora
