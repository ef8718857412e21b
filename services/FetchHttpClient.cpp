/*
 * Performs HTTP requests through the browser's fetch and hands each result to the main-thread
 * queue. Start files the callback under a number and passes only that number to JavaScript, which
 * reports back through the exported dulcora_fetch_settled; Settle then takes the entry out and
 * posts the callback. A weak reference to the client's alive_ token lets answers that arrive after
 * its destruction be dropped.
 */
#include "services/FetchHttpClient.h"

#include <emscripten.h>

#include <utility>

namespace dulcora {
namespace {

// The queue is a plain pointer, used by Settle only after `alive` shows that the client still
// exists.
struct PendingFetch {
  MainThreadQueue* queue;
  std::weak_ptr<bool> alive;
  std::function<void(const HttpResult&)> done;
};

// Requests in flight by number; the page has one game, on one thread.
std::map<int, PendingFetch>& InFlight() {
  // The map is shared by all clients, which works because Start numbers requests from one common
  // counter.
  static std::map<int, PendingFetch> requests;
  return requests;
}

// Only http and https are fetched; the answer is read as text. Settles once,
// through dulcora_fetch_settled. With `siteTime`, the request is a HEAD of
// this worker's own script (a file of the site, never from a cache) and the
// answer is the time in its Date header, as milliseconds since 1970 UTC.
EM_JS(void, dulcora_fetch_start, (int request, const char* url, double timeoutSeconds, int siteTime), {
  const settle = (ok, status, body, error) => {
    const b = allocateUTF8(body);
    const e = allocateUTF8(error);
    Module._dulcora_fetch_settled(request, ok ? 1 : 0, status, b, e);
    _free(b);
    _free(e);
  };
  const here = self.location ? self.location.href : undefined;
  const target = siteTime ? here : UTF8ToString(url);
  if (!target) {
    // This and the other early refusals settle before dulcora_fetch_start returns; the callback
    // still goes through the queue.
    settle(false, 0, "", "no site to ask");
    return;
  }
  let scheme = "";
  try {
    // A relative address is resolved against the worker's own location, and the URL constructor
    // throws when it cannot make sense of the text.
    scheme = new URL(target, here).protocol;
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
  const read = (response) => {
    if (!siteTime) return response.text();
    const date = Date.parse(response.headers.get("Date") || "");
    return Promise.resolve(Number.isFinite(date) ? String(date) : null);
  };
  fetch(target, {method: siteTime ? "HEAD" : "GET", signal: abort.signal, cache: "no-store"})
      .then((response) => read(response).then((text) => {
        clearTimeout(timer);
        if (!response.ok) settle(false, response.status, "", "HTTP " + response.status);
        else if (text === null) settle(false, response.status, "", "the answer has no Date header");
        else settle(true, response.status, text, "");
      }))
      .catch((err) => {
        clearTimeout(timer);
        settle(false, 0, "", abort.signal.aborted ? "timed out" : String(err && err.message || err));
      });
});

}  // namespace

FetchHttpClient::FetchHttpClient(MainThreadQueue& queue, double timeoutSeconds)
    : queue_(queue), timeoutSeconds_(timeoutSeconds), alive_(std::make_shared<bool>(true)) {}

// Releasing alive_ is what cancels the callbacks. The fetches themselves run on, and their entries
// stay in the map until they settle.
FetchHttpClient::~FetchHttpClient() = default;

void FetchHttpClient::Get(const std::string& url, std::function<void(const HttpResult&)> done) {
  Start(url, false, std::move(done));
}

void FetchHttpClient::GetSiteTime(std::function<void(const HttpResult&)> done) {
  // The empty URL is not read when siteTime is set.
  Start("", true, std::move(done));
}

void FetchHttpClient::Start(const std::string& url, bool siteTime,
                            std::function<void(const HttpResult&)> done) {
  static int next = 0;
  const int request = ++next;
  // The entry must be in the map before the fetch starts, since a refused URL settles inside the
  // next call and would find nothing.
  InFlight()[request] = PendingFetch{&queue_, alive_, std::move(done)};
  dulcora_fetch_start(request, url.c_str(), timeoutSeconds_, siteTime ? 1 : 0);
}

void FetchHttpClient::Settle(int request, HttpResult result) {
  auto it = InFlight().find(request);
  // An unknown number is ignored, so a request is answered at most once.
  if (it == InFlight().end()) return;
  PendingFetch pending = std::move(it->second);
  InFlight().erase(it);
  if (pending.alive.expired()) return;
  pending.queue->Post([alive = pending.alive, done = std::move(pending.done),
                       result = std::move(result)] {
    // Checked again because the client may be destroyed between the post and the moment the queue
    // runs it.
    if (!alive.expired()) done(result);
  });
}

}  // namespace dulcora

// The C name must match the one the JavaScript calls, and EMSCRIPTEN_KEEPALIVE stops the linker
// from dropping a function no C++ code calls. The caller frees both texts as soon as this returns,
// so they are copied into the result.
extern "C" EMSCRIPTEN_KEEPALIVE void dulcora_fetch_settled(int request, int ok, int status,
                                                           const char* body, const char* error) {
  dulcora::HttpResult result;
  result.ok = ok != 0;
  result.status = status;
  if (result.ok) result.body = body;
  else result.error = error;
  dulcora::FetchHttpClient::Settle(request, std::move(result));
}
