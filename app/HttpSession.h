#pragma once
#include <cstdint>
#include <memory>
#include <optional>

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

namespace dulcora {

class PlayServer;

// One HTTP connection on the network thread: the client's files, the time
// server page, and the WebSocket handshake, which hands the socket over to a
// ClientConnection. GET and HEAD, with no bodies, and one POST: a save file
// the page brings in (kImportPath), size-limited and only from a page of this
// server, which goes to the game as an upload event and is answered when the
// game has looked at it.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  static constexpr const char* kImportPath = "/import";
  static constexpr std::size_t kImportLimit = 32u << 20;

  HttpSession(PlayServer& server, boost::asio::ip::tcp::socket socket);
  void Run();

 private:
  using Request = boost::beast::http::request<boost::beast::http::empty_body>;
  void Read();
  void OnHeader(boost::beast::error_code ec);
  // A request too large or malformed gets an answer before the close.
  void ReadFailed(boost::beast::error_code ec);
  void BadRequest();
  // Why an upload may not be taken (a status, with the text), or 0.
  unsigned UploadRefusal(const Request& request, std::optional<std::uint64_t> length,
                         std::string& text) const;
  void Handle(Request request);
  void ReadUpload();
  void OnUpload(boost::beast::error_code ec);
  template <class Response>
  void Reply(Response response);
  void Text(const Request& request, unsigned status, std::string body);
  void Answer(unsigned version, bool keepAlive, bool withBody, unsigned status, std::string body,
              const char* type = "text/plain; charset=utf-8");

  PlayServer& server_;
  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::empty_body>> parser_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> upload_;
  bool peerIsLoopback_ = false;
};

}  // namespace dulcora
