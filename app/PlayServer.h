#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>

#include "app/AccessPolicy.h"
#include "app/ClientLink.h"
#include "app/ClientMessage.h"
#include "app/StaticFiles.h"

namespace dulcora {

class ClientConnection;

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 8080;  // 0: any free port
  // Asked of every request when set. Bound beyond loopback without one, a
  // random token is made at start.
  std::string token;
  std::filesystem::path webRoot;  // the built client
  std::size_t maxMessageBytes = 4096;
  double messagesPerSecond = 60.0;
  double messageBurst = 120.0;
  std::size_t maxClients = 32;
  // A client that reads slower than the game writes is dropped past this.
  std::size_t maxQueuedBytes = 32u << 20;
  // Pages may open the game's WebSocket (/ws). Off when no game runs behind
  // the server (the standalone site plays in the browser).
  bool gameSocket = true;
  // The time server's page (GET /Date.php), asked on the network thread.
  std::function<std::string()> dateText;
  // Ctrl-C or SIGTERM arrived (on the network thread). Unset: signals are
  // left alone.
  std::function<void()> onStopSignal;
};

// The game's local server: the client's files, the time server page and one
// WebSocket per browser tab, all on a network thread of its own. The main
// thread takes client messages with TakeEvents() and sends with Send*, which
// are thread-safe; everything else runs on the network thread.
class PlayServer final : public ClientLink {
 public:
  explicit PlayServer(ServerOptions options);
  ~PlayServer() override;
  PlayServer(const PlayServer&) = delete;
  PlayServer& operator=(const PlayServer&) = delete;

  // Binds and starts the network thread; false with the reason on failure.
  bool Start(std::string& error);
  // Closes every connection and joins the network thread.
  void Stop();

  int port() const { return port_; }
  bool loopbackOnly() const { return loopback_; }
  const std::string& token() const;
  // Addresses to open the game at (with the token when one is needed).
  std::vector<std::string> Urls() const;
  // The base address the game itself reaches this server at.
  std::string LocalBase() const;

  // The main thread's side. A scene message makes the client a receiver of
  // broadcasts from then on.
  void SendScene(std::uint64_t client, std::string text) override;
  void Send(std::uint64_t client, std::string text) override;
  void Broadcast(std::string text) override;
  std::vector<ServerEvent> TakeEvents() override;
  // Tells every page `text` (whether or not it has a scene), then closes its
  // connection with `reason`; the pages connect again by themselves. For a
  // game that starts again on another save.
  void CloseAll(std::string text, std::string reason);

  // The network thread's side, for the sessions.
  const ServerOptions& options() const { return options_; }
  const AccessPolicy& policy() const { return *policy_; }
  const StaticFiles& files() const { return files_; }
  bool HasRoomForClient() const { return clients_.size() < options_.maxClients; }
  std::uint64_t NextClientId() { return ++lastClientId_; }
  void Register(std::uint64_t id, const std::shared_ptr<ClientConnection>& connection);
  void Unregister(std::uint64_t id);
  void Deliver(ServerEvent event);

 private:
  void Accept();
  void WaitForSignal();

  ServerOptions options_;
  StaticFiles files_;
  boost::asio::io_context io_;
  std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::optional<boost::asio::signal_set> signals_;
  boost::asio::steady_timer stopTimer_;
  std::optional<AccessPolicy> policy_;
  boost::asio::ip::address address_;
  bool loopback_ = true;
  int port_ = 0;
  std::thread thread_;
  std::atomic<std::uint64_t> lastClientId_{0};
  std::map<std::uint64_t, std::weak_ptr<ClientConnection>> clients_;  // network thread
  bool stopping_ = false;                                             // network thread

  mutable std::mutex eventsMutex_;
  std::vector<ServerEvent> events_;
};

}  // namespace dulcora
