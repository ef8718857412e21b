/*
 * Runs the HTTP and WebSocket server on one network thread and passes messages between it and the
 * main thread. Start() binds, settles the token and port, then launches the thread, where Accept()
 * hands each socket to an HttpSession. Outgoing texts are posted to that thread, so clients_ needs
 * no lock; incoming events wait behind eventsMutex_ until TakeEvents() collects them. Stop() posts
 * the shutdown there and joins.
 */
#include "app/PlayServer.h"

#include <ifaddrs.h>
#include <netinet/in.h>

#include <csignal>

#include <boost/asio/ip/address.hpp>
#include <boost/asio/post.hpp>

#include "app/ClientConnection.h"
#include "app/HttpSession.h"

namespace dulcora {

namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

// How long Stop() lets the pages' connections finish their close handshakes.
constexpr auto kStopGrace = std::chrono::milliseconds(500);

// IPv6 needs brackets in a URL, or its colons would run into the port's: ::1 with port 8080 gives
// [::1]:8080.
std::string HostText(const net::ip::address& a) {
  return a.is_v6() ? "[" + a.to_string() + "]" : a.to_string();
}

// The machine's own IPv4 addresses other than loopback: where a phone on the
// same network finds the game.
std::vector<std::string> InterfaceAddresses() {
  std::vector<std::string> out;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return out;
  for (ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
    // An interface without an address has a null ifa_addr, so that test must come before the
    // family is read.
    if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET) continue;
    const auto* in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
    const net::ip::address_v4 a(ntohl(in->sin_addr.s_addr));
    if (!a.is_loopback()) out.push_back(a.to_string());
  }
  freeifaddrs(list);
  return out;
}

}  // namespace

// Members initialize in declaration order: options_ is filled before files_ reads webRoot from it,
// and io_ exists before the acceptor and timer that use it.
PlayServer::PlayServer(ServerOptions options)
    : options_(std::move(options)), files_(options_.webRoot), acceptor_(io_), stopTimer_(io_) {}

// The thread must be joined before the members go: destroying a joinable std::thread terminates
// the process.
PlayServer::~PlayServer() {
  Stop();
}

// Until Start() has made the policy, this refers to a static empty string, so the reference stays
// valid either way.
const std::string& PlayServer::token() const {
  static const std::string none;
  return policy_ ? policy_->token() : none;
}

bool PlayServer::Start(std::string& error) {
  boost::system::error_code ec;
  tcp::resolver resolver(io_);
  const auto found = resolver.resolve(options_.host, std::to_string(options_.port),
                                      tcp::resolver::numeric_service, ec);
  if (ec || found.empty()) {
    error = "cannot resolve the address " + options_.host + ": " + ec.message();
    return false;
  }
  const tcp::endpoint endpoint = found.begin()->endpoint();
  // Each step runs only while ec is clear, so the message below tells of the first failure.
  acceptor_.open(endpoint.protocol(), ec);
  if (!ec) acceptor_.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) acceptor_.bind(endpoint, ec);
  if (!ec) acceptor_.listen(net::socket_base::max_listen_connections, ec);
  if (ec) {
    error = "cannot listen on " + HostText(endpoint.address()) + ":" +
            std::to_string(options_.port) + ": " + ec.message() +
            (ec == net::error::address_in_use ? " (choose another port with --port)" : "");
    return false;
  }
  address_ = endpoint.address();
  // Read back from the socket, because port 0 in the options lets the system choose; the policy
  // and the URLs need the real number.
  port_ = acceptor_.local_endpoint().port();
  loopback_ = address_.is_loopback();
  std::string token = options_.token;
  if (token.empty() && !loopback_) token = AccessPolicy::NewToken();
  policy_.emplace(std::move(token), loopback_, port_);

  // Keeps io_.run() from returning when no handler is pending; Stop() releases it.
  work_.emplace(io_.get_executor());
  if (options_.onStopSignal) {
    signals_.emplace(io_, SIGINT, SIGTERM);
    WaitForSignal();
  }
  // The first accept is queued before the thread starts, so its handlers find the address, port
  // and policy already set.
  Accept();
  thread_ = std::thread([this] { io_.run(); });
  return true;
}

void PlayServer::WaitForSignal() {
  signals_->async_wait([this](const boost::system::error_code& ec, int) {
    // Stop() cancels the wait, which arrives here as an error and must not count as a stop signal.
    if (ec) return;
    // A second Ctrl-C ends the process at once, should stopping hang.
    signals_->clear();
    options_.onStopSignal();
  });
}

void PlayServer::Accept() {
  acceptor_.async_accept(io_, [this](boost::system::error_code ec, tcp::socket socket) {
    if (ec) {
      // A failed accept doesn't end the listening; the closed acceptor in Stop() does.
      if (!stopping_ && acceptor_.is_open()) Accept();
      return;
    }
    std::make_shared<HttpSession>(*this, std::move(socket))->Run();
    Accept();
  });
}

// Does nothing when Start() failed or an earlier call already joined. Must not be called on the
// network thread, which cannot join itself; onStopSignal runs there.
void PlayServer::Stop() {
  if (!thread_.joinable()) return;
  net::post(io_, [this] {
    stopping_ = true;
    boost::system::error_code ignored;
    acceptor_.close(ignored);
    if (signals_) signals_->cancel(ignored);
    for (auto& [id, weak] : clients_)
      if (auto c = weak.lock()) c->Close("server stopped");
    work_.reset();
    // Pages get their close frames; plain HTTP connections are simply cut.
    if (clients_.empty()) {
      io_.stop();
      return;
    }
    // Whichever comes first ends io_.run(): the last client's Unregister() or this timer.
    stopTimer_.expires_after(kStopGrace);
    stopTimer_.async_wait([this](const boost::system::error_code&) { io_.stop(); });
  });
  thread_.join();
}

std::vector<std::string> PlayServer::Urls() const {
  const std::string port = std::to_string(port_);
  const std::string query = token().empty() ? "" : "?token=" + token();
  std::vector<std::string> urls;
  if (address_.is_unspecified()) {
    for (const std::string& a : InterfaceAddresses())
      urls.push_back("http://" + a + ":" + port + "/" + query);
    urls.push_back("http://127.0.0.1:" + port + "/" + query);
  } else {
    urls.push_back("http://" + HostText(address_) + ":" + port + "/" + query);
  }
  return urls;
}

std::string PlayServer::LocalBase() const {
  const std::string host = address_.is_unspecified()
                               ? (address_.is_v6() ? std::string("[::1]") : "127.0.0.1")
                               : HostText(address_);
  return "http://" + host + ":" + std::to_string(port_);
}

// The client is looked up when the posted handler runs, not now; if it has left by then, the text
// is dropped.
void PlayServer::SendScene(std::uint64_t client, std::string text) {
  auto shared = std::make_shared<const std::string>(std::move(text));
  net::post(io_, [this, client, shared] {
    const auto it = clients_.find(client);
    if (it == clients_.end()) return;
    if (auto c = it->second.lock()) c->Send(shared, true);
  });
}

void PlayServer::Send(std::uint64_t client, std::string text) {
  auto shared = std::make_shared<const std::string>(std::move(text));
  net::post(io_, [this, client, shared] {
    const auto it = clients_.find(client);
    if (it == clients_.end()) return;
    if (auto c = it->second.lock()) c->Send(shared, false);
  });
}

void PlayServer::Broadcast(std::string text) {
  auto shared = std::make_shared<const std::string>(std::move(text));
  net::post(io_, [this, shared] {
    for (auto& [id, weak] : clients_)
      if (auto c = weak.lock(); c && c->ready()) c->Send(shared, false);
  });
}

// Unlike Broadcast(), this doesn't ask ready(). The text is sent before Close() so that it goes
// ahead of the closing.
void PlayServer::CloseAll(std::string text, std::string reason) {
  auto shared = std::make_shared<const std::string>(std::move(text));
  net::post(io_, [this, shared, reason = std::move(reason)] {
    for (auto& [id, weak] : clients_) {
      if (auto c = weak.lock()) {
        c->Send(shared, false);
        c->Close(reason);
      }
    }
  });
}

std::vector<ServerEvent> PlayServer::TakeEvents() {
  std::lock_guard lock(eventsMutex_);
  // Swaps in an empty list under the lock, so each event is handed out once.
  return std::exchange(events_, {});
}

void PlayServer::Register(std::uint64_t id, const std::shared_ptr<ClientConnection>& connection) {
  clients_[id] = connection;
  // A client that registers after Stop() has gone through clients_ would miss its close, so it
  // gets it here.
  if (stopping_) connection->Close("server stopped");
}

void PlayServer::Unregister(std::uint64_t id) {
  clients_.erase(id);
  if (stopping_ && clients_.empty()) io_.stop();
}

void PlayServer::Deliver(ServerEvent event) {
  std::lock_guard lock(eventsMutex_);
  events_.push_back(std::move(event));
}

}  // namespace dulcora
