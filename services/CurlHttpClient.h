#pragma once
#include <curl/curl.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/MainThreadQueue.h"
#include "platform/Http.h"

namespace dulcora {

// HttpClient over libcurl. Transfers run on one worker thread (a curl multi
// handle, so several GETs proceed at once); each result is posted to the
// MainThreadQueue so the callback runs on the main thread at a frame start.
// TLS peers are verified, only http/https are allowed (redirects included),
// at most 3 redirects are followed and every GET has a total timeout.
//
// The queue must outlive the client. Destroying the client aborts in-flight
// transfers, joins the worker, and guarantees that no callback runs
// afterwards, not even one already posted but not yet drained.
class CurlHttpClient final : public HttpClient {
 public:
  CurlHttpClient(MainThreadQueue& queue, double timeoutSeconds);
  ~CurlHttpClient() override;

  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  // Thread-safe.
  void Get(const std::string& url, std::function<void(const HttpResult&)> done) override;

 private:
  struct Request {
    std::string url;
    std::function<void(const HttpResult&)> done;
  };
  struct Transfer;
  struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
  };

  void Run();
  std::unique_ptr<Transfer> Start(Request request);
  void Finish(Transfer& transfer, CURLcode code);
  void Deliver(std::function<void(const HttpResult&)> done, HttpResult result);

  MainThreadQueue& queue_;
  const long timeoutMs_;
  // Cleared by the destructor; posted results check it before calling back.
  const std::shared_ptr<std::atomic<bool>> alive_;
  std::atomic<bool> stop_{false};
  std::unique_ptr<CURLM, MultiDeleter> multi_;

  std::mutex mutex_;
  std::vector<Request> incoming_;  // guarded by mutex_

  std::thread worker_;  // last: starts after everything above exists
};

}  // namespace dulcora
