#include "app/ClientConnection.h"

#include <algorithm>
#include <chrono>

#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

#include "app/PlayServer.h"

namespace dulcora {

namespace beast = boost::beast;
namespace websocket = beast::websocket;

namespace {

// Refusals of a flooding client are themselves limited to one a second.
constexpr auto kRateRefusalInterval = std::chrono::seconds(1);
// Past this much above the size limit a message is not even read in full:
// the connection is closed (1009, message too big).
constexpr std::size_t kHardSizeFactor = 16;
// Dropped messages, in seconds of the allowed rate, that close the connection.
constexpr double kFloodSeconds = 5.0;

}  // namespace

ClientConnection::ClientConnection(PlayServer& server, boost::asio::ip::tcp::socket socket,
                                   std::uint64_t id)
    : server_(server),
      ws_(std::move(socket)),
      id_(id),
      limiter_(server.options().messagesPerSecond, server.options().messageBurst) {}

void ClientConnection::Accept(beast::http::request<beast::http::empty_body> request) {
  beast::get_lowest_layer(ws_).expires_never();
  ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
  ws_.set_option(websocket::stream_base::decorator(
      [](websocket::response_type& res) { res.set(beast::http::field::server, "dulcora"); }));
  ws_.read_message_max(server_.options().maxMessageBytes * kHardSizeFactor);
  // Compressed frames for pages that offer them (browsers do): the first
  // scene message and the per-frame deltas are repetitive JSON that shrinks
  // to a fraction on the wire. The size limit above holds for the
  // uncompressed message.
  websocket::permessage_deflate deflate;
  deflate.server_enable = true;
  ws_.set_option(deflate);
  ws_.async_accept(request, [self = shared_from_this()](beast::error_code ec) {
    if (ec) return;
    self->server_.Register(self->id_, self);
    self->server_.Deliver({ServerEvent::Kind::Connected, self->id_});
    self->Read();
  });
}

void ClientConnection::Read() {
  ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t bytes) {
    self->OnRead(ec, bytes);
  });
}

void ClientConnection::OnRead(beast::error_code ec, std::size_t bytes) {
  if (ec) {
    Gone();
    return;
  }
  const bool text = ws_.got_text();
  std::string message = beast::buffers_to_string(buffer_.data());
  buffer_.consume(buffer_.size());
  // Every message counts against the limit, whatever it holds, before any
  // reply is made to it.
  if (!WithinRate()) {
    if (!closing_) Read();
    return;
  }
  if (!text) {
    Refuse("binary messages are not understood; send JSON text");
  } else if (bytes > server_.options().maxMessageBytes) {
    Refuse("message too large: " + std::to_string(bytes) + " bytes, the limit is " +
           std::to_string(server_.options().maxMessageBytes));
  } else {
    Handle(message);
  }
  if (!closing_) Read();
}

bool ClientConnection::WithinRate() {
  const auto now = RateLimiter::Clock::now();
  const double perSecond = server_.options().messagesPerSecond;
  // Dropped messages count up and fade at half the allowed rate, so a burst
  // is forgiven and a client that goes on well past the limit (a flood, or
  // twice the rate for some seconds) is not a page any more: it is let go.
  const double since = std::chrono::duration<double>(now - lastDropCheck_).count();
  lastDropCheck_ = now;
  dropScore_ = std::max(0.0, dropScore_ - std::max(0.0, since) * perSecond / 2);
  if (limiter_.Allow(now)) return true;
  dropScore_ += 1;
  if (dropScore_ > kFloodSeconds * perSecond) {
    Close("too many messages", websocket::close_code::policy_error);
    return false;
  }
  if (now - lastRateRefusal_ >= kRateRefusalInterval) {
    lastRateRefusal_ = now;
    Refuse("too many messages: the limit is " + std::to_string(static_cast<int>(perSecond)) +
           " a second; messages are dropped until the rate falls");
  }
  return false;
}

void ClientConnection::Handle(const std::string& text) {
  auto parsed = ClientMessage::Parse(text);
  if (auto* why = std::get_if<std::string>(&parsed)) {
    Refuse(*why);
    return;
  }
  server_.Deliver({ServerEvent::Kind::Message, id_, std::get<ClientCommand>(std::move(parsed))});
}

void ClientConnection::Refuse(const std::string& reason) {
  const nlohmann::json refusal = {{"type", "refused"}, {"reason", reason}};
  Send(std::make_shared<const std::string>(
           refusal.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)),
       false);
}

void ClientConnection::Send(std::shared_ptr<const std::string> text, bool scene) {
  if (closing_ || gone_) return;
  if (scene) ready_ = true;
  queuedBytes_ += text->size();
  queue_.push_back(std::move(text));
  if (queuedBytes_ > server_.options().maxQueuedBytes) {
    // It would only fall further behind; a reconnect starts it afresh.
    queue_.clear();
    queuedBytes_ = 0;
    Close("too slow: the client fell behind the game");
    return;
  }
  if (!writing_) Write();
}

void ClientConnection::Write() {
  if (queue_.empty()) {
    if (closing_) CloseNow();
    return;
  }
  writing_ = true;
  ws_.text(true);
  ws_.async_write(boost::asio::buffer(*queue_.front()),
                  [self = shared_from_this()](beast::error_code ec, std::size_t bytes) {
                    self->OnWrite(ec, bytes);
                  });
}

void ClientConnection::OnWrite(beast::error_code ec, std::size_t) {
  writing_ = false;
  if (ec) {
    Gone();
    return;
  }
  queuedBytes_ -= queue_.front()->size();
  queue_.pop_front();
  Write();
}

void ClientConnection::Close(std::string reason, websocket::close_code code) {
  if (closing_ || gone_) return;
  closing_ = true;
  closeReason_ = std::move(reason);
  closeCode_ = code;
  if (!writing_) CloseNow();
}

void ClientConnection::CloseNow() {
  if (closeSent_ || gone_) return;
  closeSent_ = true;
  // A close reason is at most 123 bytes.
  websocket::close_reason why(closeCode_, closeReason_.substr(0, 120));
  ws_.async_close(why, [self = shared_from_this()](beast::error_code) { self->Gone(); });
}

void ClientConnection::Gone() {
  if (gone_) return;
  gone_ = true;
  queue_.clear();
  server_.Unregister(id_);
  server_.Deliver({ServerEvent::Kind::Disconnected, id_});
}

}  // namespace dulcora
