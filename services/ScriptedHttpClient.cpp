/*
 * Pairs requests with scripted answers, oldest with oldest, whichever side comes first. Get and
 * Answer each store their item only when the other side has nothing waiting, so pending_ and kept_
 * never both hold entries.
 */
#include "services/ScriptedHttpClient.h"

#include <utility>

namespace dulcora {

ScriptedHttpClient::ScriptedHttpClient(MainThreadQueue& queue)
    : queue_(queue), alive_(std::make_shared<bool>(true)) {}

ScriptedHttpClient::~ScriptedHttpClient() {
  *alive_ = false;
}

void ScriptedHttpClient::Get(const std::string& url, std::function<void(const HttpResult&)> done) {
  requests_.push_back(url);
  if (kept_.empty()) {
    pending_.push_back(std::move(done));
    return;
  }
  HttpResult result = std::move(kept_.front());
  kept_.pop_front();
  Deliver(std::move(done), std::move(result));
}

void ScriptedHttpClient::Reply(std::string text) {
  Answer({.ok = true, .status = 200, .body = std::move(text)});
}

void ScriptedHttpClient::Fail(std::string error) {
  Answer({.error = std::move(error)});
}

void ScriptedHttpClient::Answer(HttpResult result) {
  if (pending_.empty()) {
    kept_.push_back(std::move(result));
    return;
  }
  Done done = std::move(pending_.front());
  pending_.pop_front();
  Deliver(std::move(done), std::move(result));
}

void ScriptedHttpClient::Deliver(Done done, HttpResult result) {
  // Holds its own share of the flag, which therefore outlives the client, and checks it at
  // delivery rather than when posting.
  queue_.Post([alive = alive_, done = std::move(done), result = std::move(result)] {
    if (*alive && done) done(result);
  });
}

}  // namespace dulcora
