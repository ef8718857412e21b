#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/Http.h"

namespace dulcora {

// An HttpClient that tells an observer of every answer just before the game
// hears it (on the main thread, as the game does): a recorded session writes
// the answers down so that its replay can give them again.
class ObservedHttpClient final : public HttpClient {
 public:
  explicit ObservedHttpClient(std::unique_ptr<HttpClient> inner) : inner_(std::move(inner)) {}

  void Get(const std::string& url, std::function<void(const HttpResult&)> done) override;
  // None by default. An answer to a request made before the observer was
  // set is observed all the same.
  void SetObserver(std::function<void(const HttpResult&)> observer) {
    *observer_ = std::move(observer);
  }

 private:
  std::unique_ptr<HttpClient> inner_;
  // Shared with the answers on their way, which may outlive this client.
  std::shared_ptr<std::function<void(const HttpResult&)>> observer_ =
      std::make_shared<std::function<void(const HttpResult&)>>();
};

}  // namespace dulcora
