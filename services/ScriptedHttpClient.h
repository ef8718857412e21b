#pragma once
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/MainThreadQueue.h"
#include "platform/Http.h"

namespace dulcora {

// HttpClient for the headless driver: a script answers each GET by hand.
// Answers go through the MainThreadQueue, so, like real responses, they reach
// the game at the next frame start. Main thread only.
class ScriptedHttpClient final : public HttpClient {
 public:
  explicit ScriptedHttpClient(MainThreadQueue& queue);
  ~ScriptedHttpClient() override;

  ScriptedHttpClient(const ScriptedHttpClient&) = delete;
  ScriptedHttpClient& operator=(const ScriptedHttpClient&) = delete;

  // Records the URL; answered at once by the oldest kept answer, if any,
  // otherwise left pending.
  void Get(const std::string& url, std::function<void(const HttpResult&)> done) override;

  // Answers the oldest pending GET with a 200 and this body, or, when none is
  // pending, keeps the answer for the next GET.
  void Reply(std::string text);
  // Same, answering with a failure carrying this error.
  void Fail(std::string error);

  // Every URL requested so far, in order.
  std::vector<std::string> Requests() const { return requests_; }
  // GETs still waiting for an answer.
  std::size_t Pending() const { return pending_.size(); }

 private:
  using Done = std::function<void(const HttpResult&)>;

  void Answer(HttpResult result);
  void Deliver(Done done, HttpResult result);

  MainThreadQueue& queue_;
  // Cleared by the destructor so answers still queued are dropped.
  const std::shared_ptr<bool> alive_;
  std::vector<std::string> requests_;
  std::deque<Done> pending_;
  std::deque<HttpResult> kept_;
};

}  // namespace dulcora
