#include "services/CurlHttpClient.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <utility>

namespace dulcora {
namespace {

// A response larger than this is refused: nothing the game fetches comes near
// it, and a misbehaving server must not exhaust memory.
constexpr std::size_t kMaxBodyBytes = 16 * 1024 * 1024;
constexpr long kMaxRedirects = 3;
// Upper bound on how long the worker sleeps between checks when no socket is
// active; Get and the destructor wake it at once anyway.
constexpr int kPollMs = 1000;

// libcurl requires curl_global_init to run once, before any other curl call
// and while no other thread is using curl: it is not thread-safe itself. A
// function-local static is initialised exactly once even if two clients are
// constructed concurrently (the compiler guards it), and is torn down at exit
// after every client created later has already been destroyed.
void EnsureCurlGlobalInit() {
  struct Global {
    Global() {
      if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        throw std::runtime_error("curl_global_init failed");
      }
    }
    ~Global() { curl_global_cleanup(); }
    Global(const Global&) = delete;
    Global& operator=(const Global&) = delete;
  };
  static const Global global;
}

// The URL as error text shows it: without credentials, query or fragment,
// which may carry tokens that must not reach the log.
std::string Redacted(const std::string& url) {
  std::string shown = url.substr(0, url.find_first_of("?#"));
  const std::size_t scheme = shown.find("://");
  const std::size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
  const std::size_t hostEnd = std::min(shown.find('/', hostStart), shown.size());
  const std::size_t at = shown.rfind('@', hostEnd - 1);
  if (at != std::string::npos && at >= hostStart && at < hostEnd) {
    shown.erase(hostStart, at + 1 - hostStart);
  }
  return shown;
}

long TimeoutMs(double seconds) {
  // Never 0 (libcurl reads it as "no timeout"): a GET must always end.
  if (!(seconds > 0)) return 1;
  return std::lround(std::clamp(seconds, 0.001, 86400.0) * 1000.0);
}

}  // namespace

struct CurlHttpClient::Transfer {
  struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
  };

  std::string url;
  std::function<void(const HttpResult&)> done;
  std::unique_ptr<CURL, EasyDeleter> easy;
  std::string body;
  bool tooLarge = false;
  char errorText[CURL_ERROR_SIZE] = {};
  const std::atomic<bool>* stop = nullptr;

  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    if (transfer.body.size() + bytes > kMaxBodyBytes) {
      transfer.tooLarge = true;
      return 0;  // anything other than `bytes` aborts the transfer
    }
    transfer.body.append(data, bytes);
    return bytes;
  }

  // Non-zero aborts the transfer: shutting down must not wait for a slow server.
  static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const Transfer*>(user)->stop->load() ? 1 : 0;
  }
};

CurlHttpClient::CurlHttpClient(MainThreadQueue& queue, double timeoutSeconds)
    : queue_(queue),
      timeoutMs_(TimeoutMs(timeoutSeconds)),
      alive_(std::make_shared<std::atomic<bool>>(true)) {
  EnsureCurlGlobalInit();
  multi_.reset(curl_multi_init());
  if (!multi_) throw std::runtime_error("curl_multi_init failed");
  worker_ = std::thread([this] { Run(); });
}

CurlHttpClient::~CurlHttpClient() {
  alive_->store(false);
  stop_.store(true);
  curl_multi_wakeup(multi_.get());
  worker_.join();
}

void CurlHttpClient::Get(const std::string& url, std::function<void(const HttpResult&)> done) {
  {
    const std::lock_guard lock(mutex_);
    incoming_.push_back({url, std::move(done)});
  }
  curl_multi_wakeup(multi_.get());
}

void CurlHttpClient::Deliver(std::function<void(const HttpResult&)> done, HttpResult result) {
  queue_.Post([alive = alive_, done = std::move(done), result = std::move(result)] {
    if (alive->load() && done) done(result);
  });
}

std::unique_ptr<CurlHttpClient::Transfer> CurlHttpClient::Start(Request request) {
  auto transfer = std::make_unique<Transfer>();
  transfer->url = std::move(request.url);
  transfer->done = std::move(request.done);
  transfer->stop = &stop_;
  transfer->easy.reset(curl_easy_init());
  CURL* const easy = transfer->easy.get();
  if (easy == nullptr) {
    Deliver(std::move(transfer->done),
            {.error = "GET " + Redacted(transfer->url) + ": curl_easy_init failed"});
    return nullptr;
  }
  // Peer and host verification stay at libcurl's secure defaults.
  const bool configured =
      curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_URL, transfer->url.c_str()) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs_) == CURLE_OK &&
      // Signals are process-wide; a worker thread must not use them for timeouts.
      curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_USERAGENT, "Dulcora") == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get()) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_XFERINFODATA, transfer.get()) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
  if (!configured) {
    const std::string detail = transfer->errorText[0] != '\0' ? transfer->errorText : "bad options";
    Deliver(std::move(transfer->done), {.error = "GET " + Redacted(transfer->url) + ": " + detail});
    return nullptr;
  }
  const CURLMcode added = curl_multi_add_handle(multi_.get(), easy);
  if (added != CURLM_OK) {
    Deliver(std::move(transfer->done),
            {.error = "GET " + Redacted(transfer->url) + ": " + curl_multi_strerror(added)});
    return nullptr;
  }
  return transfer;
}

void CurlHttpClient::Finish(Transfer& transfer, CURLcode curlCode) {
  HttpResult result;
  curl_easy_getinfo(transfer.easy.get(), CURLINFO_RESPONSE_CODE, &result.status);
  if (curlCode == CURLE_OK) {
    if (result.status >= 200 && result.status < 300) {
      result.ok = true;
      result.body = std::move(transfer.body);
    } else {
      result.error =
          "GET " + Redacted(transfer.url) + ": HTTP status " + std::to_string(result.status);
    }
  } else if (transfer.tooLarge) {
    result.error = "GET " + Redacted(transfer.url) + ": response larger than " +
                   std::to_string(kMaxBodyBytes) + " bytes";
  } else {
    const std::string detail =
        transfer.errorText[0] != '\0' ? transfer.errorText : curl_easy_strerror(curlCode);
    result.error = "GET " + Redacted(transfer.url) + ": " + detail;
  }
  Deliver(std::move(transfer.done), std::move(result));
}

void CurlHttpClient::Run() {
  CURLM* const multi = multi_.get();
  // Owned by this thread alone.
  std::map<CURL*, std::unique_ptr<Transfer>> active;
  while (!stop_.load()) {
    std::vector<Request> requests;
    {
      const std::lock_guard lock(mutex_);
      requests.swap(incoming_);
    }
    for (auto& request : requests) {
      if (auto transfer = Start(std::move(request))) {
        CURL* const easy = transfer->easy.get();
        active.emplace(easy, std::move(transfer));
      }
    }

    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* const message = curl_multi_info_read(multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      CURL* const easy = message->easy_handle;
      const CURLcode code = message->data.result;
      curl_multi_remove_handle(multi, easy);
      if (const auto found = active.find(easy); found != active.end()) {
        if (!stop_.load()) Finish(*found->second, code);
        active.erase(found);
      }
    }
    if (stop_.load()) break;
    curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
  }
  // Shutting down: drop whatever is still in flight without answering it.
  for (auto& [easy, transfer] : active) curl_multi_remove_handle(multi, easy);
}

}  // namespace dulcora
