#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/websocket/stream.hpp>

#include "app/RateLimiter.h"

namespace dulcora {

class PlayServer;

// One browser tab's WebSocket, on the network thread: reads client messages
// (checked for size, rate and form; refused ones get a reason and the
// connection goes on), and writes what the game sends, in order.
class ClientConnection : public std::enable_shared_from_this<ClientConnection> {
 public:
  ClientConnection(PlayServer& server, boost::asio::ip::tcp::socket socket, std::uint64_t id);

  // Completes the handshake of an upgrade request already checked.
  void Accept(boost::beast::http::request<boost::beast::http::empty_body> request);
  // Queues a message; a scene message makes this client a receiver of
  // broadcasts.
  void Send(std::shared_ptr<const std::string> text, bool scene);
  // Sends what is queued, then closes with the reason.
  void Close(std::string reason, boost::beast::websocket::close_code code =
                                     boost::beast::websocket::close_code::going_away);

  std::uint64_t id() const { return id_; }
  bool ready() const { return ready_; }

 private:
  void Read();
  void OnRead(boost::beast::error_code ec, std::size_t bytes);
  // Counts the message against the rate limit; false when it is dropped.
  bool WithinRate();
  void Handle(const std::string& text);
  void Refuse(const std::string& reason);
  void Write();
  void OnWrite(boost::beast::error_code ec, std::size_t bytes);
  void CloseNow();
  void Gone();

  PlayServer& server_;
  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
  std::uint64_t id_;
  boost::beast::flat_buffer buffer_;
  std::deque<std::shared_ptr<const std::string>> queue_;
  std::size_t queuedBytes_ = 0;
  RateLimiter limiter_;
  RateLimiter::Clock::time_point lastRateRefusal_{};
  double dropScore_ = 0;  // dropped messages, fading with time
  RateLimiter::Clock::time_point lastDropCheck_ = RateLimiter::Clock::now();
  std::string closeReason_;
  boost::beast::websocket::close_code closeCode_ = boost::beast::websocket::close_code::going_away;
  bool writing_ = false;
  bool ready_ = false;
  bool closing_ = false;
  bool closeSent_ = false;
  bool gone_ = false;
};

}  // namespace dulcora
