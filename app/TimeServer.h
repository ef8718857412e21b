#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace dulcora {

// The time server on its own: GET /Date.php answers the machine's local time
// as "dd-MM-yyyy hh:mm:ss:tt"; anything else is 404. The play server answers
// the same route; this one serves tools and tests without a game.
class TimeServer {
 public:
  TimeServer(std::string host, int port, std::function<std::string()> dateText);
  ~TimeServer();
  TimeServer(const TimeServer&) = delete;
  TimeServer& operator=(const TimeServer&) = delete;

  // Binds and serves on a background thread; false with a reason on failure.
  bool Start(std::string& error);
  void Stop();
  int port() const { return port_; }

 private:
  void Serve();
  std::string host_;
  int port_;
  std::function<std::string()> dateText_;
  std::atomic<bool> stop_{false};
  int listener_ = -1;
  std::thread thread_;
};

}  // namespace dulcora
