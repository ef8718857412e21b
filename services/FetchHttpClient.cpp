#include "services/FetchHttpClient.h"

#include <emscripten.h>

#include <utility>

namespace dulcora {
namespace {

struct Pending {
  MainThreadQueue* queue;
  std::weak_ptr<bool> alive;
  std::function<void(const HttpResult&)> done;
};

// Requests in flight by number; the page has one game, on one thread.
std::map<int, Pending>& InFlight() {
  static std::map<int, Pending> requests;
  return requests;
}

// Only http and https are fetched; the answer is read as text. Settles once,
// through dulcora_fetch_settled.
EM_JS(void, dulcora_fetch_start, (int request, const char* url, double timeoutSeconds), {
  const target = UTF8ToString(url);
  const settle = (ok, status, body, error) => {
    const b = allocateUTF8(body);
    const e = allocateUTF8(error);
    Module._dulcora_fetch_settled(request, ok ? 1 : 0, status, b, e);
    _free(b);
    _free(e);
  };
  let scheme = "";
  try {
    scheme = new URL(target, self.location ? self.location.href : undefined).protocol;
  } catch (err) {
    settle(false, 0, "", "not a URL: " + target);
    return;
  }
  if (scheme !== "http:" && scheme !== "https:") {
    settle(false, 0, "", "only http and https may be fetched: " + target);
    return;
  }
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), timeoutSeconds * 1000);
  fetch(target, {signal: abort.signal, cache: "no-store"})
      .then((response) => response.text().then((text) => {
        clearTimeout(timer);
        if (response.ok) settle(true, response.status, text, "");
        else settle(false, response.status, "", "HTTP " + response.status);
      }))
      .catch((err) => {
        clearTimeout(timer);
        settle(false, 0, "", abort.signal.aborted ? "timed out" : String(err && err.message || err));
      });
});

}  // namespace

FetchHttpClient::FetchHttpClient(MainThreadQueue& queue, double timeoutSeconds)
    : queue_(queue), timeoutSeconds_(timeoutSeconds), alive_(std::make_shared<bool>(true)) {}

FetchHttpClient::~FetchHttpClient() = default;

void FetchHttpClient::Get(const std::string& url, std::function<void(const HttpResult&)> done) {
  static int next = 0;
  const int request = ++next;
  InFlight()[request] = Pending{&queue_, alive_, std::move(done)};
  dulcora_fetch_start(request, url.c_str(), timeoutSeconds_);
}

void FetchHttpClient::Settle(int request, HttpResult result) {
  auto it = InFlight().find(request);
  if (it == InFlight().end()) return;
  Pending pending = std::move(it->second);
  InFlight().erase(it);
  if (pending.alive.expired()) return;
  pending.queue->Post([alive = pending.alive, done = std::move(pending.done),
                       result = std::move(result)] {
    if (!alive.expired()) done(result);
  });
}

}  // namespace dulcora

extern "C" EMSCRIPTEN_KEEPALIVE void dulcora_fetch_settled(int request, int ok, int status,
                                                           const char* body, const char* error) {
  dulcora::HttpResult result;
  result.ok = ok != 0;
  result.status = status;
  if (result.ok) result.body = body;
  else result.error = error;
  dulcora::FetchHttpClient::Settle(request, std::move(result));
}
