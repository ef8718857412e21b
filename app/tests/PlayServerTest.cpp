// The game server against real sockets: what a browser (or anything else on
// the machine) may send it, and what it must refuse while the game goes on.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "app/GameSession.h"
#include "app/PlayLoop.h"
#include "app/PlayServer.h"
#include "app/tests/ExampleSaveTest.h"
#include "host/HostRecords.h"
#include "services/SqliteFaultVfs.h"
#include "services/SqliteStore.h"

// The killed-game test hands this to posix_spawn, so that the spawned program inherits the
// environment of the test. POSIX leaves the declaration to the program that uses it.
extern "C" char** environ;

namespace dulcora {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using namespace std::chrono_literals;

// The longest a wait lasts before the test counts the event as missing. Waits end as soon as they
// are met, so the full time is spent only when something does not come.
constexpr auto kWait = 5s;

// A WebSocket client as a page would be, reading in the background of its
// own io_context so that waits can time out.
class TestClient {
 public:
  explicit TestClient(int port) : port_(port), ws_(io_) {}

  // Whether the server accepted the handshake.
  bool Connect(const std::string& origin, const std::string& target = "/ws",
               bool compressed = false) {
    tcp::resolver resolver(io_);
    net::connect(ws_.next_layer(), resolver.resolve("127.0.0.1", std::to_string(port_)));
    // The server refuses an upgrade without a matching Origin, which a browser adds by itself.
    // Here it has to be put on the request before the handshake is sent.
    ws_.set_option(websocket::stream_base::decorator(
        [origin](websocket::request_type& req) { req.set(http::field::origin, origin); }));
    if (compressed) {
      // Only an offer: the server decides whether to agree to it, and its answer ends up in
      // extensions.
      websocket::permessage_deflate deflate;
      deflate.client_enable = true;
      ws_.set_option(deflate);
    }
    beast::error_code ec;
    websocket::response_type response;
    // With an error code a refused handshake comes back as false instead of an exception. The TCP
    // connect above still throws when nothing listens on the port.
    ws_.handshake(response, "127.0.0.1:" + std::to_string(port_), target, ec);
    if (ec) return false;
    extensions = std::string(response[http::field::sec_websocket_extensions]);
    open_ = true;
    // From here one read is pending until the connection ends, so whatever runs the io_context, a
    // Send included, also collects incoming messages.
    Arm();
    return true;
  }

  // Returns once the message is written, as the stream takes one write at a time and the buffer
  // only refers to the caller's text. After closed_ is set no method runs the io_context again, so
  // a write cut short by the closing does not call back into the locals it captured.
  void Send(const std::string& text, bool binary = false) {
    if (closed_) return;  // a write may still be under way on a closed socket
    ws_.binary(binary);
    bool done = false;
    ws_.async_write(net::buffer(text), [&](beast::error_code, std::size_t) { done = true; });
    while (!done && !closed_) Run(kWait);
    ws_.text(true);
  }

  // The next message, or nothing within the time (or when closed).
  std::optional<Json> Next(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // One Run handles at most one event, which may be only part of a message, so the loop goes on
    // with the time that is left. Messages queued before a close are still handed out after it,
    // and nothing is returned only once the queue is empty.
    while (messages_.empty() && !closed_ && std::chrono::steady_clock::now() < deadline)
      Run(std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                std::chrono::steady_clock::now()));
    if (messages_.empty()) return std::nullopt;
    Json j = Json::parse(messages_.front());
    messages_.pop_front();
    return j;
  }

  // The first message that fits, skipping the others.
  template <class Pred>
  std::optional<Json> WaitFor(Pred fits, std::chrono::milliseconds timeout = kWait) {
    // One deadline covers all the messages looked at, so a steady stream of deltas cannot stretch
    // the wait. Messages that do not fit are dropped for good: a test must wait for things in the
    // order in which they arrive.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      auto m = Next(std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now()));
      if (!m) return std::nullopt;
      if (fits(*m)) return m;
    }
    return std::nullopt;
  }

  std::optional<Json> Refusal() {
    return WaitFor([](const Json& m) { return m["type"] == "refused"; });
  }

  // Waits for the server to close the connection; its close code.
  int WaitClosed() {
    // Messages that arrive during this wait stay queued for Next. The code is the one in the
    // server's close frame, and -1, which no close frame can carry, means the connection was still
    // open at the deadline.
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    while (!closed_ && std::chrono::steady_clock::now() < deadline) Run(100ms);
    return closed_ ? ws_.reason().code : -1;
  }

  // Closes the TCP socket under the WebSocket without a close frame, like a page that simply
  // vanishes, so the server has to notice the lost connection itself. It does nothing before a
  // handshake or after the server has closed.
  void Close() {
    if (!open_ || closed_) return;
    beast::error_code ec;
    ws_.next_layer().close(ec);
  }

 private:
  void Arm() {
    // The handler keeps a pointer to this client, so the object must stay where it is while a read
    // is pending; Page() holds it by unique_ptr for that reason. Any read error, the server's
    // close among them, sets closed_ and ends the chain.
    ws_.async_read(buffer_, [this](beast::error_code ec, std::size_t) {
      if (ec) {
        closed_ = true;
        return;
      }
      messages_.push_back(beast::buffers_to_string(buffer_.data()));
      // The next read appends to the buffer, so without this each message would come with all the
      // earlier ones in front of it.
      buffer_.consume(buffer_.size());
      Arm();
    });
  }
  void Run(std::chrono::milliseconds d) {
    // An io_context that ran out of work stays stopped, and running it again would return at once
    // without waiting or handling anything until it is restarted.
    if (io_.stopped()) io_.restart();
    io_.run_one_for(d);
  }

  int port_;
  // Must be declared before ws_, which is built on it: members are constructed in this order and
  // destroyed in the reverse one.
  net::io_context io_;
  websocket::stream<tcp::socket> ws_;

 public:
  std::string extensions;  // what the server's handshake answer agreed
  beast::flat_buffer buffer_;
  std::deque<std::string> messages_;
  // Set when the handshake is accepted and not cleared afterwards; the end of the connection is
  // told by closed_ alone.
  bool open_ = false;
  bool closed_ = false;
};

struct HttpReply {
  unsigned status = 0;
  std::string body;
  std::string cookie;
  std::string date;
};

// Makes one request on a connection of its own. The target goes out exactly as written, where a
// browser would first resolve a path such as "/../secret.txt", so the server's own path checks are
// what gets tested.
HttpReply Get(int port, const std::string& target, const std::string& cookie = {}) {
  net::io_context io;
  tcp::socket socket(io);
  tcp::resolver resolver(io);
  net::connect(socket, resolver.resolve("127.0.0.1", std::to_string(port)));
  http::request<http::empty_body> req{http::verb::get, target, 11};
  req.set(http::field::host, "127.0.0.1:" + std::to_string(port));
  if (!cookie.empty()) req.set(http::field::cookie, cookie);
  http::write(socket, req);
  beast::flat_buffer buffer;
  http::response<http::string_body> res;
  beast::error_code ec;
  http::read(socket, buffer, res, ec);
  return {res.result_int(), res.body(), std::string(res[http::field::set_cookie]),
          std::string(res[http::field::date])};
}

// A POST as a page's fetch sends it; `length` stands in the header without
// the body when set (a sender that announces more than it may send).
HttpReply Post(int port, const std::string& target, const std::string& body,
               const std::string& origin, const std::string& type = "application/octet-stream",
               std::optional<std::uint64_t> length = std::nullopt) {
  net::io_context io;
  tcp::socket socket(io);
  tcp::resolver resolver(io);
  net::connect(socket, resolver.resolve("127.0.0.1", std::to_string(port)));
  http::request<http::string_body> req{http::verb::post, target, 11};
  req.set(http::field::host, "127.0.0.1:" + std::to_string(port));
  if (!origin.empty()) req.set(http::field::origin, origin);
  if (!type.empty()) req.set(http::field::content_type, type);
  if (length) {
    // The header alone promises the bytes and none follow. The server has to answer from the
    // length it reads, since waiting for the body would leave both sides waiting.
    req.set(http::field::content_length, std::to_string(*length));
  } else {
    req.body() = body;
    req.prepare_payload();
  }
  beast::error_code ec;
  // The write error is put aside, as a server that refuses early may close before it has taken the
  // whole body. Its answer is still read below.
  http::write(socket, req, ec);
  beast::flat_buffer buffer;
  http::response<http::string_body> res;
  http::read(socket, buffer, res, ec);
  return {res.result_int(), res.body(), {}};
}

// A file that is missing or cannot be opened gives an empty string, so a comparison with known
// contents that are not empty fails as it should.
std::string FileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The status a WebSocket upgrade request gets (101: accepted).
unsigned UpgradeStatus(int port, const std::string& origin, const std::string& host,
                       const std::string& target = "/ws") {
  // Written as plain HTTP rather than with TestClient so that the Host can be chosen freely, the
  // Origin left out and the exact status seen. The upgrade headers are complete, which leaves
  // origin, host or token as the ground for a refusal.
  net::io_context io;
  tcp::socket socket(io);
  tcp::resolver resolver(io);
  net::connect(socket, resolver.resolve("127.0.0.1", std::to_string(port)));
  http::request<http::empty_body> req{http::verb::get, target, 11};
  req.set(http::field::host, host);
  req.set(http::field::connection, "Upgrade");
  req.set(http::field::upgrade, "websocket");
  req.set(http::field::sec_websocket_version, "13");
  req.set(http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
  if (!origin.empty()) req.set(http::field::origin, origin);
  http::write(socket, req);
  beast::flat_buffer buffer;
  http::response_parser<http::empty_body> res;
  res.skip(true);  // a refusal has a body, an acceptance none: the status is what counts
  beast::error_code ec;
  http::read_header(socket, buffer, res, ec);
  return res.get().result_int();
}

// Messages address objects by id, so tests look the id up by name in the scene they were sent. The
// first object of that name counts; without one the test is marked as failed and goes on with 0.
std::uint64_t IdOf(const Json& scene, const std::string& name) {
  for (const Json& o : scene["objects"])
    if (o["name"] == name) return o["id"].get<std::uint64_t>();
  ADD_FAILURE() << "no object " << name << " in the scene";
  return 0;
}

// A delta saying the object's Text now reads `text`.
auto TextBecomes(std::uint64_t id, const std::string& text) {
  // The id and text are captured by value, as the returned test outlives this call's arguments.
  // The text must match in full, and objects without components are passed over, since a delta
  // need not carry them.
  return [id, text](const Json& m) {
    if (m["type"] != "delta" || !m.contains("objects")) return false;
    for (const Json& o : m["objects"]) {
      if (o["id"] != id || !o.contains("components")) continue;
      for (const Json& c : o["components"])
        if (c["type"] == "Text" && c["fields"]["text"] == text) return true;
    }
    return false;
  };
}

// Runs the real server and game loop in this process, the loop on a thread of its own, while the
// test acts as the browser. A test calls Start first with the token and save it wants. While the
// loop runs, the test goes through sockets and reads only the session's log; other session state
// is looked at after Stop has joined the thread. The loop works on the session, the server, stop_
// and out_, so these have to outlive it.
class PlayServerTest : public ExampleSaveTest {
 protected:
  void SetUp() override {
    ExampleSaveTest::SetUp();
    std::filesystem::create_directories(dir_ / "web" / "assets");
    // The page and its script are what the server should hand out. The dot file, the file outside
    // the web folder and the link leading to it are there to be refused.
    std::ofstream(dir_ / "web" / "index.html") << "<!doctype html><title>the client</title>";
    std::ofstream(dir_ / "web" / "assets" / "app.js") << "console.log('client')";
    std::ofstream(dir_ / "web" / ".hidden") << "hidden";
    std::ofstream(dir_ / "secret.txt") << "SECRET-OUTSIDE";
    std::filesystem::create_symlink(dir_ / "secret.txt", dir_ / "web" / "link-out");
  }

  void TearDown() override {
    // The fault is switched by a static call and not tied to one store, so a test that failed half
    // way would otherwise leave the disk full for the tests after it.
    SqliteFaultVfs::SetDiskFull(false);
    // The thread must be joined before the base class removes the folder with the save, and before
    // thread_ is destroyed, as destroying a running std::thread ends the whole process.
    Stop();
    ExampleSaveTest::TearDown();
  }

  void Start(std::string token = {}, std::string save = {}) {
    ServerOptions o;
    o.host = "127.0.0.1";
    // With port 0 the system picks a free one, so several test runs can share a machine. The real
    // number is known only after the server has started.
    o.port = 0;
    o.token = std::move(token);
    o.webRoot = dir_ / "web";
    // A fixed text lets the answer to /Date.php be compared exactly.
    o.dateText = [] { return std::string("23-12-2026 10:00:00:AM"); };
    server_ = std::make_unique<PlayServer>(o);
    std::string error;
    ASSERT_TRUE(server_->Start(error)) << error;
    port_ = server_->port();

    SessionOptions s;
    s.scenePath = ExampleScene();
    // An empty path makes a session that keeps its save in memory; tests that reopen the file
    // afterwards pass one.
    s.savePath = std::move(save);
    s.scripted = false;
    session_ = GameSession::Create(std::move(s), types_, error);
    ASSERT_NE(session_, nullptr) << error;
    ASSERT_TRUE(session_->Start().empty());
    loop_ = std::make_unique<PlayLoop>(*session_, *server_, stop_, 0.0, out_);
    thread_ = std::thread([this] { loop_->Run(); });
  }

  void Stop() {
    // The loop is stopped and joined before the server, which it uses until it returns. Tests call
    // this themselves and TearDown calls it again, so it must also work a second time, and when
    // Start was not called.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (server_) server_->Stop();
  }

  // The origin a page served by this server would have. Scheme, host and port all count, so it is
  // built from the port the system chose.
  std::string Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // A connected page and the scene it got first.
  std::pair<std::unique_ptr<TestClient>, Json> Page(const std::string& target = "/ws",
                                                    bool compressed = false) {
    auto c = std::make_unique<TestClient>(port_);
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value. A
    // failed connection yields an empty object in place of the scene.
    EXPECT_TRUE(c->Connect(Origin(), target, compressed));
    auto scene = c->WaitFor([](const Json& m) { return m["type"] == "scene"; });
    EXPECT_TRUE(scene.has_value());
    return {std::move(c), scene.value_or(Json::object())};
  }

  std::unique_ptr<PlayServer> server_;
  std::unique_ptr<GameSession> session_;
  std::unique_ptr<PlayLoop> loop_;
  std::atomic<bool> stop_{false};
  std::ostringstream out_;
  std::thread thread_;
  int port_ = 0;
};

TEST_F(PlayServerTest, RefusesMalformedMessagesWithAReasonAndTheGameGoesOn) {
  Start();
  auto [page, scene] = Page();
  const std::uint64_t counter = IdOf(scene, "Counter");
  const std::uint64_t label = IdOf(scene, "CounterLabel");

  struct Case {
    std::string message;
    bool binary;
    // An empty string is found in any text, so a case with an empty reason asks only that a
    // refusal comes.
    std::string reason;  // a part of the reason given
  };
  const Case cases[] = {
      {"not json", false, "malformed JSON"},
      {"[1, 2]", false, "JSON object"},
      {R"({"id": 3})", false, "missing \"type\""},
      {R"({"type": "warp"})", false, "unknown message type"},
      {R"({"type": "tap"})", false, "missing \"id\""},
      {R"({"type": "tap", "id": -4})", false, "non-negative"},
      {R"({"type": "press", "id": "Counter"})", false, "non-negative"},
      {R"({"type": "touch", "phase": "moved", "touches": []})", false, "1 to 10"},
      {R"({"type": "touch", "phase": "hover", "touches": [{"x":1,"y":1,"dx":0,"dy":0}]})", false,
       "\"phase\""},
      {R"({"type": "touch", "phase": "moved", "touches": [{"x":1,"y":1,"dx":1e300,"dy":0}]})",
       false, "out of range"},
      {R"({"type": "viewport", "w": 0, "h": 1920})", false, "at least 1x1"},
      {R"({"type": "purchase", "action": "steal"})", false, "confirm or cancel"},
      {R"({"type": "language", "value": 7})", false, "language name"},
      {R"({"type": "settings", "values": 3})", false, "object of settings"},
      {R"({"type": "restore"})", false, "backup's name"},
      {R"({"type": "tap", "id": 1})", true, "binary"},
      {R"({"type": "tap", "id": 1, "pad": ")" + std::string(5000, 'x') + "\"}", false, "too large"},
      // Understood, but the game says no.
      {R"({"type": "tap", "id": 999999})", false, "no object with id 999999"},
      {R"({"type": "press", "id": )" + std::to_string(counter) + "}", false, "not a button"},
      {R"({"type": "purchase", "action": "confirm"})", false, ""},
      {R"({"type": "language", "value": "fr"})", false, "no language \"fr\"; there are en de ru"},
      {R"({"type": "settings", "values": {"notation": "roman"}})", false,
       "letters, scientific or engineering"},
      {R"({"type": "restore", "backup": "../save.db"})", false, "the save opens"},
      {R"({"type": "export"})", false, "keeps no save file"},
  };
  for (const Case& c : cases) {
    // Cut short because one of the messages is padded with 5000 characters.
    SCOPED_TRACE(c.message.substr(0, 80));
    page->Send(c.message, c.binary);
    // One message is sent and one refusal awaited at a time, so each reason belongs to its own
    // message, and a message the server accepts in silence fails here.
    const auto refusal = page->Refusal();
    ASSERT_TRUE(refusal.has_value());
    EXPECT_NE((*refusal)["reason"].get<std::string>().find(c.reason), std::string::npos)
        << (*refusal)["reason"];
  }

  // The same connection still plays.
  page->Send(R"({"type": "tap", "id": )" + std::to_string(counter) + "}");
  // The count of exactly 1 also shows that none of the refused taps above reached the counter.
  EXPECT_TRUE(page->WaitFor(TextBecomes(label, "Taps: 1")).has_value());
}

TEST_F(PlayServerTest, AFloodIsThrottledAndAHugeMessageClosesOnlyItsConnection) {
  Start();
  auto [flooder, scene] = Page();
  auto [bystander, ignored] = Page();
  const std::uint64_t counter = IdOf(scene, "Counter");
  const std::uint64_t label = IdOf(scene, "CounterLabel");

  // Each of these messages is valid by itself, so the first refusal can only be about their
  // number.
  for (int i = 0; i < 300; ++i) flooder->Send(R"({"type": "viewport", "w": 1080, "h": 1920})");
  const auto refusal = flooder->Refusal();
  ASSERT_TRUE(refusal.has_value());
  EXPECT_NE((*refusal)["reason"].get<std::string>().find("too many messages"), std::string::npos);

  // Far past the size limit the message is not even read: that socket closes.
  flooder->Send(std::string(100 * 1024, ' '));
  // This is 102,400 bytes. The padded message of some 5,000 bytes in the test above got a refusal
  // and kept its connection; at this size the connection itself is closed.
  EXPECT_EQ(flooder->WaitClosed(), static_cast<int>(websocket::close_code::too_big));

  bystander->Send(R"({"type": "tap", "id": )" + std::to_string(counter) + "}");
  EXPECT_TRUE(bystander->WaitFor(TextBecomes(label, "Taps: 1")).has_value());
}

TEST_F(PlayServerTest, BinaryMessagesCountAgainstTheLimitAndAFloodIsLetGo) {
  Start();
  auto [flooder, scene] = Page();
  auto [bystander, ignored] = Page();
  const std::uint64_t counter = IdOf(scene, "Counter");
  const std::uint64_t label = IdOf(scene, "CounterLabel");

  // Once the server has closed the connection Send returns without writing, so fewer than 2000 may
  // really go out.
  for (int i = 0; i < 2000; ++i) flooder->Send(R"({"type": "tap", "id": 1})", /*binary=*/true);
  // The loop ends when the connection is closed and its queue is empty, or when kWait passes
  // without another refusal.
  int refusals = 0;
  while (flooder->Refusal()) ++refusals;
  // The burst is answered; past it a refusal a second at most, then the door.
  EXPECT_LE(refusals, 130);
  EXPECT_EQ(flooder->WaitClosed(), static_cast<int>(websocket::close_code::policy_error));

  bystander->Send(R"({"type": "tap", "id": )" + std::to_string(counter) + "}");
  EXPECT_TRUE(bystander->WaitFor(TextBecomes(label, "Taps: 1")).has_value());
}

TEST_F(PlayServerTest, ThePagesHearWhenProgressIsNotBeingSaved) {
  Start({}, (dir_ / "save.db").string());
  auto [page, scene] = Page();
  const std::uint64_t counter = IdOf(scene, "Counter");
  const std::uint64_t label = IdOf(scene, "CounterLabel");
  const auto saving = [](bool ok) {
    return [ok](const Json& m) { return m["type"] == "saving" && m["ok"] == ok; };
  };

  // This reaches the game's store because the loop runs in this same process. The tap that follows
  // is then a change that cannot be written.
  SqliteFaultVfs::SetDiskFull(true);
  page->Send(R"({"type": "tap", "id": )" + std::to_string(counter) + "}");
  const auto warning = page->WaitFor(saving(false));
  ASSERT_TRUE(warning.has_value());
  EXPECT_EQ((*warning)["message"], "progress is not being saved: the disk is full");
  // A page that comes later hears of it as well.
  auto [late, lateScene] = Page();
  EXPECT_TRUE(late->WaitFor(saving(false)).has_value());

  SqliteFaultVfs::SetDiskFull(false);
  // No message is sent between freeing the disk and this wait: the game has to try the save again
  // on its own.
  EXPECT_TRUE(page->WaitFor(saving(true)).has_value());
  page->Send(R"({"type": "tap", "id": )" + std::to_string(counter) + "}");
  EXPECT_TRUE(page->WaitFor(TextBecomes(label, "Taps: 2")).has_value());
  Stop();
  // The loop refers to the session, so it goes first.
  loop_.reset();
  session_.reset();  // closes the save
  std::string error;
  auto store = SqliteStore::Open((dir_ / "save.db").string(), error);
  ASSERT_NE(store, nullptr) << error;
  // Read from the file by a new store. Two means that the tap made while the disk was full was
  // kept in memory and written later, along with the second one.
  EXPECT_EQ(store->GetInt("taps"), 2);
}

TEST_F(PlayServerTest, AKilledGameKeepsWhatAPageDidBeforeIt) {
  const std::string example = ExampleProgram();
  if (example.empty()) GTEST_SKIP() << "neither DULCORA_EXAMPLE_BIN nor DULCORA_BIN names a program";
  // The game runs as a process of its own here, since SIGKILL would take the test down with it.
  // The fixture's server and session stay empty, and only port_ is filled in for Page().
  const char* bin = example.c_str();
  const std::string save = (dir_ / "save.db").string();
  const std::string scene = ExampleScene();
  const std::string web = (dir_ / "web").string();
  std::vector<std::string> args = {bin,     "play", "--scene", scene, "--save",
                                   save,    "--port", "0",     "--web", web};
  std::vector<char*> argv;
  // The pointers lead into the strings of args, which must not change until the spawn is done. The
  // list has to end with a null pointer.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output becomes the pipe's write end, which is how the test learns the
  // port the child was given.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, bin, &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  // The parent has closed its own write end by now, so a child that dies early ends the reading
  // below instead of leaving it to wait for ever.
  FILE* from = ::fdopen(out[0], "r");
  // "dulcora: open http://127.0.0.1:PORT/"
  char line[512];
  std::smatch found;
  std::string text;
  while (std::fgets(line, sizeof line, from) != nullptr) {
    // The match holds iterators into this string and not a copy, so text is declared outside the
    // loop and left alone after the match.
    text = line;
    if (std::regex_search(text, found, std::regex(R"(open http://127\.0\.0\.1:(\d+)/)"))) break;
  }
  ASSERT_FALSE(found.empty()) << "no address printed";
  port_ = std::stoi(found[1].str());

  auto [page, sceneMessage] = Page();
  const std::uint64_t counter = IdOf(sceneMessage, "Counter");
  const std::uint64_t label = IdOf(sceneMessage, "CounterLabel");
  for (int i = 0; i < 3; ++i)
    page->Send(R"({"type": "tap", "id": )" + std::to_string(counter) + "}");
  // The page sees the frame that took the last tap; that frame committed.
  ASSERT_TRUE(page->WaitFor(TextBecomes(label, "Taps: 3")).has_value());
  ::kill(pid, SIGKILL);
  // The status shows that the signal ended the program, not an exit of its own that might have
  // saved in an orderly way. The pipe is closed only afterwards, because printing to a pipe
  // without a reader would have raised SIGPIPE in the child.
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::fclose(from);
  EXPECT_TRUE(WIFSIGNALED(status));

  std::string error;
  auto store = SqliteStore::Open(save, error);
  ASSERT_NE(store, nullptr) << error;
  EXPECT_EQ(store->GetInt("taps"), 3);
}

TEST_F(PlayServerTest, RefusesAWebSocketFromAnotherOrigin) {
  Start();
  const std::string self = "127.0.0.1:" + std::to_string(port_);
  struct Case {
    std::string origin;
    std::string host;
    unsigned status;
  };
  // An Origin that agrees with the Host is not enough: the Host must also be a name of this
  // machine, as the two evil.example rows show from either side. A differing port or scheme makes
  // another origin too.
  const Case cases[] = {
      {"", self, 403},
      {"http://evil.example", self, 403},
      {"http://127.0.0.1:1", self, 403},
      {"https://" + self, self, 403},
      {"null", self, 403},
      // A rebound DNS name: the page is "same origin" with a name that is not ours.
      {"http://evil.example:" + std::to_string(port_), "evil.example:" + std::to_string(port_),
       403},
      {"http://" + self, self, 101},
      {"http://localhost:" + std::to_string(port_), "localhost:" + std::to_string(port_), 101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.origin + " at " + c.host);
    EXPECT_EQ(UpgradeStatus(port_, c.origin, c.host), c.status);
  }
}

TEST_F(PlayServerTest, ServesOnlyTheClientFiles) {
  Start();
  struct Case {
    std::string target;
    unsigned status;
  };
  const Case cases[] = {
      {"/", 200},
      {"/index.html?v=2", 200},
      {"/assets/app.js", 200},
      {"/../secret.txt", 404},
      {"/assets/../../secret.txt", 404},
      {"/%2e%2e/secret.txt", 404},
      {"/..%2fsecret.txt", 404},
      {"/assets/..%5c..%5csecret.txt", 404},
      {"/link-out", 404},  // a link that leads outside
      {"/.hidden", 404},
      {"/assets/", 404},  // no listings
      {"/assets", 404},
      {"/%00", 404},
      {"/%zz", 404},
      {"//etc/passwd", 404},
      {"/" + (dir_ / "secret.txt").string(), 404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const HttpReply r = Get(port_, c.target);
    EXPECT_EQ(r.status, c.status);
    // Checked for every status, so an error page that quotes the file would fail as well.
    EXPECT_EQ(r.body.find("SECRET"), std::string::npos);
    // Every answer tells the time, in HTTP's own form (the standalone game
    // reads it when it has no time server).
    std::tm when{};
    // strptime returns where it stopped, so the end of the string must be reached: trailing text
    // would mean another date form.
    const char* end = strptime(r.date.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &when);
    ASSERT_TRUE(end != nullptr && *end == '\0') << r.date;
    // timegm reads the broken-down time as UTC, which GMT in the header calls for; mktime would
    // shift it by the machine's time zone. Five seconds allow for a slow run.
    EXPECT_LE(std::abs(std::difftime(timegm(&when), std::time(nullptr))), 5.0) << r.date;
  }
  EXPECT_NE(Get(port_, "/").body.find("the client"), std::string::npos);
  // No such file is in the web folder; the server answers this path itself with dateText.
  EXPECT_EQ(Get(port_, "/Date.php").body, "23-12-2026 10:00:00:AM");
}

TEST_F(PlayServerTest, WithATokenEveryRequestMustPresentIt) {
  Start("0123456789abcdef0123456789abcdef");
  EXPECT_EQ(Get(port_, "/").status, 403u);
  EXPECT_EQ(Get(port_, "/?token=wrong").status, 403u);
  const HttpReply page = Get(port_, "/?token=0123456789abcdef0123456789abcdef");
  EXPECT_EQ(page.status, 200u);
  // The page's own requests carry the token in the cookie it was given.
  const std::string cookie = page.cookie.substr(0, page.cookie.find(';'));
  // A client sends back only the name and value of a cookie, so the attributes from the first
  // semicolon on are cut off before this request.
  EXPECT_EQ(Get(port_, "/assets/app.js", cookie).status, 200u);
  // The game's own time request comes from this machine.
  EXPECT_EQ(Get(port_, "/Date.php").status, 200u);

  // Origin and Host are both right here, so the missing token alone is the ground for the refusal.
  EXPECT_EQ(UpgradeStatus(port_, Origin(), "127.0.0.1:" + std::to_string(port_)), 403u);
  auto [with, scene] = Page("/ws?token=0123456789abcdef0123456789abcdef");
  EXPECT_EQ(scene["type"], "scene");
}

TEST_F(PlayServerTest, PagesAreTheApplicationScreen) {
  Start();
  // The log is the one thing of the game's that may be read meanwhile.
  const auto logged = [this](const std::string& line) {
    // Looks through the whole log each time, so a line written before the call counts too. The
    // lines waited for below must therefore not have been logged earlier in the test.
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    while (std::chrono::steady_clock::now() < deadline) {
      for (const std::string& l : session_->log().Lines())
        if (l == line) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  };
  {
    auto [page, scene] = Page();
    const std::uint64_t counter = IdOf(scene, "Counter");
    page->Send(R"({"type": "tap", "id": )" + std::to_string(counter) + "}");
    ASSERT_TRUE(page->WaitFor(TextBecomes(IdOf(scene, "CounterLabel"), "Taps: 1")));
    // Hidden: paused; shown again: resumed; closing: the game quits.
    page->Send(R"({"type": "pause"})");
    ASSERT_TRUE(logged("pause A true"));
    page->Send(R"({"type": "resume"})");
    ASSERT_TRUE(logged("pause A false"));
    page->Send(R"({"type": "quit"})");
    page->Close();
    // Waiting for the quit before the next page connects makes sure that page meets a new run and
    // not the end of the old one.
    ASSERT_TRUE(logged("quit A"));
  }
  // The next page starts a new run on the same save.
  auto [again, scene] = Page();
  EXPECT_EQ(scene["run"], 2);
  bool counted = false;
  // The count is looked for in the scene message itself, since a run that loads the saved count
  // has no change of text to report in a delta.
  for (const Json& o : scene["objects"])
    if (o["name"] == "CounterLabel")
      for (const Json& c : o["components"])
        counted = counted || (c["type"] == "Text" && c["fields"]["text"] == "Taps: 1");
  EXPECT_TRUE(counted);
  again->Close();
  Stop();

  std::string log;
  for (const std::string& line : session_->log().Lines()) log += line + "\n";
  // The second run started after the first quit, and quit in its turn.
  const auto quit = log.find("quit A");
  // The search starts at the first quit, so the start of the first run does not count. If there
  // was no quit the position is npos, the search finds nothing and the check fails.
  const auto started = log.find("start A", quit);
  EXPECT_NE(started, std::string::npos) << log;
  EXPECT_NE(log.find("quit A", started), std::string::npos) << log;
}

TEST_F(PlayServerTest, APageThatOffersCompressionGetsItAndPlaysAsAnyOther) {
  Start();
  auto [plain, ignored] = Page();
  EXPECT_EQ(plain->extensions, "");
  auto [page, scene] = Page("/ws", true);
  EXPECT_NE(page->extensions.find("permessage-deflate"), std::string::npos) << page->extensions;
  // The scene got through the compressed connection and was parsed. The tap below then goes the
  // other way, and both pages must see its effect, as they share one game.
  ASSERT_FALSE(scene["objects"].empty());
  page->Send(R"({"type": "tap", "id": )" + std::to_string(IdOf(scene, "Counter")) + "}");
  EXPECT_TRUE(page->WaitFor(TextBecomes(IdOf(scene, "CounterLabel"), "Taps: 1")));
  EXPECT_TRUE(plain->WaitFor(TextBecomes(IdOf(scene, "CounterLabel"), "Taps: 1")));
  plain->Close();
  page->Close();
  Stop();
}

TEST_F(PlayServerTest, ALanguageSwitchIsANewRunThatEveryPageSees) {
  Start();
  auto [asking, first] = Page();
  auto [watching, ignored] = Page();
  EXPECT_EQ(first["languages"], Json::array({"en", "de", "ru"}));
  EXPECT_EQ(first["language"], "en");
  EXPECT_EQ(first["texts"]["Taps"], "Taps");

  asking->Send(R"({"type": "language", "value": "ru"})");
  // Both pages get the new scene on the connection they already have, the one that asked and the
  // one that only watches.
  for (TestClient* page : {asking.get(), watching.get()}) {
    const auto scene = page->WaitFor([](const Json& m) { return m["type"] == "scene"; });
    ASSERT_TRUE(scene.has_value());
    EXPECT_EQ((*scene)["run"], 2);
    EXPECT_EQ((*scene)["language"], "ru");
    // The page's own texts come in the new language too.
    EXPECT_EQ((*scene)["texts"]["Taps"], "Нажатия");
  }
  asking->Close();
  watching->Close();
  Stop();

  // The first run quit (its quit event written) before the second started.
  std::string log;
  for (const std::string& line : session_->log().Lines()) log += line + "\n";
  const auto quit = log.find("quit A");
  ASSERT_NE(quit, std::string::npos) << log;
  EXPECT_NE(log.find("start A", quit), std::string::npos) << log;
  // Read only after Stop, when the loop's thread no longer works on the session.
  EXPECT_EQ(session_->app().services().culture->Name(), "ru-RU");
}

TEST_F(PlayServerTest, SettingsReachEveryPageAndANewNotationIsANewRun) {
  Start();
  auto [asking, first] = Page();
  auto [watching, ignored] = Page();
  const auto isSettings = [](const Json& m) { return m["type"] == "settings"; };
  // Nobody has asked for the settings yet: a page is sent them after its scene.
  const auto initial = watching->WaitFor(isSettings);
  ASSERT_TRUE(initial.has_value());
  EXPECT_EQ((*initial)["values"]["notation"], "letters");
  EXPECT_EQ((*initial)["save"], "(in memory)");

  // Sent by one page and awaited on the other, which shows that the change is passed on and not
  // just answered.
  asking->Send(R"({"type": "settings", "values": {"reminders": false, "effectsVolume": 0.5}})");
  const auto changed = watching->WaitFor(
      [](const Json& m) { return m["type"] == "settings" && m["values"]["reminders"] == false; });
  ASSERT_TRUE(changed.has_value());
  EXPECT_EQ((*changed)["values"]["effectsVolume"], 0.5);

  asking->Send(R"({"type": "settings", "values": {"notation": "engineering"}})");
  const auto scene = watching->WaitFor([](const Json& m) { return m["type"] == "scene"; });
  ASSERT_TRUE(scene.has_value());
  EXPECT_EQ((*scene)["run"], 2);
  asking->Close();
  watching->Close();
  Stop();

  // Kept in the save's host records, none of it in the game's keys.
  const auto record = session_->records().GetRecord(PlayerSettings::kRecord);
  ASSERT_TRUE(record.has_value());
  const Json kept = Json::parse(*record);
  EXPECT_EQ(kept["notation"], "engineering");
  // Set by the earlier message and absent from the one that changed the notation, so a settings
  // message changes only the values it names and a new run keeps the rest.
  EXPECT_EQ(kept["reminders"], false);
  EXPECT_EQ(session_->culture().Notation(), MoneyNotation::Engineering);
}

TEST_F(PlayServerTest, ASaveIsBroughtInOnlyFromTheGamesPageAndOnlyWhenItIsOne) {
  const auto save = dir_ / "save.db";
  Start({}, save.string());
  const auto other = dir_ / "other.db";
  {
    std::string error;
    // The store lives in a block of its own so that it is closed before its file is read as plain
    // bytes.
    auto store = SqliteStore::Open(other.string(), error);
    ASSERT_NE(store, nullptr) << error;
    store->SetString("_money", "777");
  }
  const std::string sound = FileBytes(other);
  struct Case {
    const char* what;
    std::string body;
    std::string origin;
    std::string type;
    // When set, only this length is announced and no body is sent. The case that uses it announces
    // 64 shifted by 20 bits, 67,108,864 bytes, and must be refused on the header alone.
    std::optional<std::uint64_t> length;
    unsigned status;
  };
  // The request refused (an HTTP status), or answered by the game (200 and
  // whether it took the file).
  const Case refused[] = {
      {"no origin", sound, "", "application/octet-stream", {}, 403},
      {"another site", sound, "http://evil.example", "application/octet-stream", {}, 403},
      {"a form's type", sound, Origin(), "application/x-www-form-urlencoded", {}, 415},
      {"too large", "", Origin(), "application/octet-stream", 64u << 20, 413},
      {"not a save", "hello, not a save", Origin(), "application/octet-stream", {}, 200},
      {"empty", "", Origin(), "application/octet-stream", {}, 200},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    const HttpReply r = Post(port_, "/import", c.body, c.origin, c.type, c.length);
    EXPECT_EQ(r.status, c.status) << r.body;
    if (r.status == 200) {
      const Json answer = Json::parse(r.body, nullptr, false);
      // The default is the wrong answer on purpose: a reply without the field counts as taken and
      // fails.
      EXPECT_EQ(answer.value("taken", true), false) << r.body;
      EXPECT_NE(answer.value("reason", "").find("not a save"), std::string::npos) << r.body;
    }
    EXPECT_FALSE(r.body.empty());
    // The reason names no file of this machine.
    EXPECT_EQ(r.body.find(dir_.string()), std::string::npos) << r.body;
  }
  // A body anywhere else is refused as before.
  EXPECT_EQ(Post(port_, "/", "x=1", Origin()).status, 400u);
  // The game went on: a page still gets its scene, and nothing was left beside the save.
  auto [page, scene] = Page();
  EXPECT_EQ(scene["type"], "scene");
  EXPECT_FALSE(std::filesystem::exists(save.string() + ".upload"));

  // A save: taken, and the loop ends for it, the file beside the save.
  const HttpReply taken = Post(port_, "/import", sound, Origin());
  ASSERT_EQ(taken.status, 200u) << taken.body;
  ASSERT_EQ(taken.body, R"({"taken":true})");
  // The loop has to end by itself for an import, as stop_ is not set here. The join also makes it
  // right to read importing() from this thread, and the later Stop finds nothing left to join.
  thread_.join();
  ASSERT_TRUE(loop_->importing().has_value());
  // The file set aside must hold the uploaded bytes unchanged.
  EXPECT_EQ(FileBytes(*loop_->importing()), sound);
  EXPECT_EQ(loop_->importing()->parent_path(), save.parent_path());
}

}  // namespace
}  // namespace dulcora
