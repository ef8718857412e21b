#pragma once
#include <memory>
#include <optional>

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>

namespace dulcora {

class PlayServer;

// One HTTP connection on the network thread: the client's files, the time
// server page, and the WebSocket handshake, which hands the socket over to a
// ClientConnection. Only GET and HEAD; no request bodies.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(PlayServer& server, boost::asio::ip::tcp::socket socket);
  void Run();

 private:
  using Request = boost::beast::http::request<boost::beast::http::empty_body>;
  void Read();
  void OnRead(boost::beast::error_code ec);
  void Handle(Request request);
  template <class Response>
  void Reply(Response response);
  void Text(const Request& request, unsigned status, std::string body);

  PlayServer& server_;
  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::empty_body>> parser_;
  bool peerIsLoopback_ = false;
};

}  // namespace dulcora
