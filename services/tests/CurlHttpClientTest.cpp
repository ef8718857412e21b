/*
 * Runs CurlHttpClient against small HTTP servers on the loopback interface, so no outside network
 * is needed. An answer travels from the client into a MainThreadQueue as a task, and the callback
 * runs when the test drains that queue on its own thread. TestServer plays the other side on a
 * thread of its own: it answers through a function given by the test, or accepts and stays silent
 * to produce timeouts and requests in flight. The tests wait for a visible event, such as an
 * accepted connection or a queued task, rather than for a fixed time.
 */
#include "services/CurlHttpClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace dulcora {
namespace {

using namespace std::chrono_literals;

// A socket bound to 127.0.0.1 on an ephemeral port.
int BoundSocket(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 asks the kernel for a free port, so tests running side by side do not collide;
  // getsockname below reads which one it picked.
  address.sin_port = 0;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    // Not an ASSERT, since fatal assertions need a function returning void. The caller gets the
    // descriptor as it is, with port unchanged.
    ADD_FAILURE() << "cannot bind a loopback socket";
    return fd;
  }
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return fd;
}

// Each extra header must bring its own CRLF, because the blank line that closes the head follows
// directly. Connection: close matches the server, which serves one request per connection.
std::string Response(int status, const std::string& reason, const std::string& body,
                     const std::string& extraHeaders = "") {
  return "HTTP/1.1 " + std::to_string(status) + " " + reason +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" +
         extraHeaders + "\r\n" + body;
}

// A one-connection-at-a-time HTTP server on its own thread. `respond` maps the
// raw request head to the raw response; without it the server accepts
// connections and never answers.
class TestServer {
 public:
  using Respond = std::function<std::string(const std::string& request)>;

  explicit TestServer(Respond respond = {}) : respond_(std::move(respond)) {
    // The socket listens before the thread starts, so a client may connect as soon as the
    // constructor returns; the kernel queues the connection until Serve() accepts it.
    listen_ = BoundSocket(port_);
    ::listen(listen_, 16);
    thread_ = std::thread([this] { Serve(); });
  }
  ~TestServer() {
    // Order matters: the flag ends the loop, join() waits until it has, and only then may held_ be
    // read and listen_ be closed here, as the thread uses both.
    stop_ = true;
    thread_.join();
    for (const int fd : held_) ::close(fd);
    ::close(listen_);
  }

  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int Port() const { return port_; }
  int Accepted() const { return accepted_; }
  // Returns a copy under the lock, as the server thread may append at the same moment.
  std::vector<std::string> Requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  void Serve() {
    while (!stop_) {
      // Waits at most 10 ms before looking at stop_ again; a bare accept() would block and leave
      // the destructor stuck in join().
      pollfd ready{listen_, POLLIN, 0};
      if (::poll(&ready, 1, 10) <= 0) continue;
      const int fd = ::accept(listen_, nullptr, nullptr);
      if (fd < 0) continue;
      // Counted before anything is read, so a test can wait on Accepted() even with a silent
      // server.
      ++accepted_;
      if (!respond_) {
        // Kept open, since closing it would end the request at once instead of leaving the client
        // waiting.
        held_.push_back(fd);
        continue;
      }
      std::string request;
      char buffer[4096];
      // TCP may deliver the head in pieces, so reading goes on until the blank line that ends it.
      // If the peer closes early, the part received is still recorded.
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        request.append(buffer, static_cast<std::size_t>(got));
      }
      {
        // Recorded before the response goes out, so once the client has its answer, Requests()
        // already contains the request.
        const std::lock_guard lock(mutex_);
        requests_.push_back(request);
      }
      const std::string response = respond_(request);
      for (std::size_t sent = 0; sent < response.size();) {
        // send() may take just part of the data, hence the loop. MSG_NOSIGNAL turns a client that
        // has hung up into an error return instead of a SIGPIPE, which would by default kill the
        // test process.
        const ssize_t wrote =
            ::send(fd, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0) break;
        sent += static_cast<std::size_t>(wrote);
      }
      ::close(fd);
    }
  }

  Respond respond_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::vector<int> held_;  // server thread only until joined
  std::thread thread_;
};

// Polls until `done` holds; the deadline only keeps a broken build from hanging.
template <class Condition>
bool WaitFor(Condition done) {
  // Longer than the 10 s default timeout in GetOnce, so the client's own timeout is reported
  // first.
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// Issues one GET and drains frames until it is answered.
HttpResult GetOnce(const std::string& url, double timeoutSeconds = 10) {
  MainThreadQueue queue;
  CurlHttpClient client(queue, timeoutSeconds);
  std::optional<HttpResult> result;
  client.Get(url, [&](const HttpResult& r) { result = r; });
  EXPECT_TRUE(WaitFor([&] {
    queue.Drain();
    return result.has_value();
  })) << url;
  // If the wait ran out, callers still get a result to inspect, with an error text that matches
  // none they look for.
  return result.value_or(HttpResult{.error = "no answer"});
}

TEST(CurlHttpClientTest, DeliversTheBodyOnlyWhenTheMainThreadDrains) {
  TestServer server([](const std::string&) { return Response(200, "OK", "hello\nworld"); });
  MainThreadQueue queue;
  CurlHttpClient client(queue, 10);
  std::optional<HttpResult> result;
  std::thread::id calledOn;
  client.Get(server.Url("/Date.php?x=1"), [&](const HttpResult& r) {
    result = r;
    calledOn = std::this_thread::get_id();
  });

  // Watches the size without draining, which holds the moment between the arrival of the answer
  // and its delivery.
  ASSERT_TRUE(WaitFor([&] { return queue.Size() == 1; }));
  EXPECT_FALSE(result.has_value()) << "the callback ran before the frame drained the queue";
  EXPECT_EQ(queue.Drain(), 1u);
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->ok) << result->error;
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(result->body, "hello\nworld");
  EXPECT_EQ(calledOn, std::this_thread::get_id());
  ASSERT_EQ(server.Requests().size(), 1u);
  // rfind with position 0 can match only at the start, so this is a starts-with test.
  EXPECT_EQ(server.Requests()[0].rfind("GET /Date.php?x=1 HTTP/1.1\r\n", 0), 0u)
      << server.Requests()[0];
}

TEST(CurlHttpClientTest, ServerErrorStatusIsAFailureNamingTheStatus) {
  TestServer server([](const std::string&) { return Response(500, "Oops", "stack trace"); });
  const HttpResult result = GetOnce(server.Url("/"));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.status, 500);
  EXPECT_NE(result.error.find("500"), std::string::npos) << result.error;
}

TEST(CurlHttpClientTest, RefusedConnectionIsAFailure) {
  int port = 0;
  // Held until the request ends, so that no other process can take the port and answer.
  const int reserved = BoundSocket(port);  // bound, not listening: connects are refused
  const HttpResult result = GetOnce("http://127.0.0.1:" + std::to_string(port) + "/");
  ::close(reserved);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.error.find("connect"), std::string::npos) << result.error;
}

TEST(CurlHttpClientTest, SilentServerTimesOut) {
  TestServer silent;
  const HttpResult result = GetOnce(silent.Url("/"), 0.2);
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("timed out"), std::string::npos) << result.error;
  // Shows that the connection was made, so the time ran out waiting for the response.
  EXPECT_EQ(silent.Accepted(), 1);
}

TEST(CurlHttpClientTest, FollowsAtMostThreeRedirects) {
  TestServer loop(
      [](const std::string&) { return Response(302, "Found", "", "Location: /again\r\n"); });
  const HttpResult result = GetOnce(loop.Url("/"));
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("redirect"), std::string::npos) << result.error;
  EXPECT_EQ(loop.Requests().size(), 4u);  // the first GET and three redirects
}

TEST(CurlHttpClientTest, RefusesSchemesOtherThanHttp) {
  const std::string local =
      (std::filesystem::path(::testing::TempDir()) / "curl_local.txt").string();
  // The temporary stream closes at the end of the statement, so the file is complete and a failure
  // below does not come from a missing file.
  std::ofstream(local) << "local file";
  const std::string fileUrl = "file://" + local;
  TestServer toFile([&](const std::string&) {
    return Response(302, "Found", "", "Location: " + fileUrl + "\r\n");
  });
  // The file is asked for both directly and through a redirect, because a limit on the first
  // request alone would not cover the second way.
  for (const std::string& url : {fileUrl, toFile.Url("/redirects-to-a-file")}) {
    const HttpResult result = GetOnce(url);
    EXPECT_FALSE(result.ok) << url << " gave " << result.body;
    // Leaves out the first letter to match both "Protocol" and "protocol".
    EXPECT_NE(result.error.find("rotocol"), std::string::npos) << url << ": " << result.error;
  }
}

TEST(CurlHttpClientTest, ASlowRequestDoesNotHoldBackAFastOne) {
  TestServer silent;
  TestServer fast([](const std::string&) { return Response(200, "OK", "quick"); });
  MainThreadQueue queue;
  CurlHttpClient client(queue, 60);
  bool slowAnswered = false;
  std::optional<HttpResult> quick;
  client.Get(silent.Url("/"), [&](const HttpResult&) { slowAnswered = true; });
  // The slow request must be in flight before the fast one starts, or the test would prove
  // nothing.
  ASSERT_TRUE(WaitFor([&] { return silent.Accepted() == 1; }));
  client.Get(fast.Url("/"), [&](const HttpResult& r) { quick = r; });
  ASSERT_TRUE(WaitFor([&] {
    queue.Drain();
    return quick.has_value();
  }));
  EXPECT_TRUE(quick->ok) << quick->error;
  EXPECT_FALSE(slowAnswered);
}

TEST(CurlHttpClientTest, DestroyingAbortsInFlightRequestsWithoutCallingBack) {
  TestServer silent;
  MainThreadQueue queue;
  bool called = false;
  {
    CurlHttpClient client(queue, 60);
    client.Get(silent.Url("/"), [&](const HttpResult&) { called = true; });
    // Without this wait the client might be destroyed before it had connected, and no request in
    // flight would be aborted.
    ASSERT_TRUE(WaitFor([&] { return silent.Accepted() == 1; }));
  }  // must return without waiting out the 60 s timeout
  queue.Drain();
  EXPECT_FALSE(called);
}

TEST(CurlHttpClientTest, AnswerQueuedBeforeDestructionIsDropped) {
  TestServer server([](const std::string&) { return Response(200, "OK", "late"); });
  MainThreadQueue queue;
  bool called = false;
  {
    CurlHttpClient client(queue, 10);
    client.Get(server.Url("/"), [&](const HttpResult&) { called = true; });
    ASSERT_TRUE(WaitFor([&] { return queue.Size() == 1; }));
  }
  // The task is still queued and Drain() counts it, but with its client gone it must not reach the
  // callback.
  EXPECT_EQ(queue.Drain(), 1u);
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace dulcora
