/*
 * Wraps the caller's callback so that a result passes the shared observer first, then the caller.
 */
#include "services/ObservedHttpClient.h"

namespace dulcora {

void ObservedHttpClient::Get(const std::string& url, std::function<void(const HttpResult&)> done) {
  inner_->Get(url, [observer = observer_, done = std::move(done)](const HttpResult& result) {
    if (*observer) (*observer)(result);
    if (done) done(result);
  });
}

}  // namespace dulcora
