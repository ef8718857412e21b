/*
 * Serves one browser connection, one request at a time. Run starts Read, and OnHeader sends the
 * request to ReadUpload for a save file or to Handle for the rest. Handle answers with text or a
 * file, or gives the socket to a ClientConnection for the game's WebSocket. Ordinary answers end
 * in Reply, which either shuts the sending side or starts the next Read. Each pending operation
 * holds a shared pointer to the session, so the session lives until a step starts nothing further.
 */
#include "app/HttpSession.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <limits>

#include <boost/asio/post.hpp>
#include <nlohmann/json.hpp>

#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include "app/ClientConnection.h"
#include "app/PlayServer.h"

namespace dulcora {

namespace beast = boost::beast;
namespace http = beast::http;

namespace {

// Counted from the start of a read, not from the last byte received. On a kept connection it also
// covers the wait for the next request.
constexpr auto kReadTimeout = std::chrono::seconds(30);
constexpr std::uint32_t kHeaderLimit = 8 * 1024;

// The page loads only its own scripts and styles and talks only to its
// own server.
constexpr const char* kPagePolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; media-src 'self' data: blob:; connect-src 'self'; "
    "frame-ancestors 'none'; base-uri 'none'; form-action 'none'";

// Boost of this age has a string_view of its own.
std::string_view View(boost::beast::string_view s) {
  // Borrows the characters without copying, so the result must not outlive the message it came
  // from.
  return {s.data(), s.size()};
}

// "/ws?a=b" gives "/ws". With neither mark, find_first_of returns npos and the whole target is
// kept.
std::string_view PathOf(std::string_view target) {
  return target.substr(0, target.find_first_of("?#"));
}

// The time of an answer, as HTTP writes it ("Thu, 24 Dec 2026 23:40:00
// GMT"): the standalone game served from here reads the time from it when it
// has no time server.
std::string HttpDate() {
  // HTTP dates use English names whatever the locale, while strftime would follow the locale of
  // the process.
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  // The date takes 29 characters, 30 with the closing zero.
  char text[32];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[utc.tm_wday],
                utc.tm_mday, kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min,
                utc.tm_sec);
  return text;
}

// A template because the answers here have different body types: string, file and empty.
template <class Message>
void CommonHeaders(Message& m) {
  m.set(http::field::server, "dulcora");
  m.set(http::field::date, HttpDate());
  m.set("X-Content-Type-Options", "nosniff");
  m.set("Referrer-Policy", "no-referrer");
}

}  // namespace

// The peer is looked up once, while the socket is still connected. If the lookup fails it does not
// count as loopback, and the time request then needs the token.
HttpSession::HttpSession(PlayServer& server, boost::asio::ip::tcp::socket socket)
    : server_(server), stream_(std::move(socket)) {
  beast::error_code ec;
  const auto peer = stream_.socket().remote_endpoint(ec);
  peerIsLoopback_ = !ec && peer.address().is_loopback();
}

// The session must already be owned by a shared_ptr, because Read calls shared_from_this.
void HttpSession::Run() {
  Read();
}

// A Beast parser serves a single message, so each request gets a new one. buffer_ is kept, since
// it may already hold the first bytes of the next request.
void HttpSession::Read() {
  parser_.emplace();
  parser_->header_limit(kHeaderLimit);
  // A body's size is judged once the header says where it goes. (No limit
  // at all, boost::none, is taken for a limit of zero by Content-Length.)
  parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
  stream_.expires_after(kReadTimeout);
  // Reads the header only; whether a body is wanted, and how large it may be, depends on method
  // and path.
  http::async_read_header(
      stream_, buffer_, *parser_,
      [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnHeader(ec); });
}

void HttpSession::OnHeader(beast::error_code ec) {
  if (ec) {
    ReadFailed(ec);
    return;
  }
  const Request& header = parser_->get();
  if (header.method() == http::verb::post && PathOf(View(header.target())) == kImportPath) {
    ReadUpload();
    return;
  }
  // Already done after the header means that there is no body to wait for.
  if (parser_->is_done()) {
    Handle(parser_->release());
    return;
  }
  // A body where none is taken.
  BadRequest();
}

// Uses HTTP/1.1 because the request may not have parsed far enough to name its version. The
// connection closes afterwards: unread bytes in the stream would otherwise be taken for the next
// request.
void HttpSession::BadRequest() {
  http::response<http::string_body> res{http::status::bad_request, 11};
  CommonHeaders(res);
  res.set(http::field::content_type, "text/plain; charset=utf-8");
  res.keep_alive(false);
  res.body() = "bad request\n";
  res.prepare_payload();
  Reply(std::move(res));
}

void HttpSession::ReadFailed(beast::error_code ec) {
  // The client closed between two requests, the normal end of a kept connection. Errors that match
  // neither test, such as a timeout, start nothing, so the session ends.
  if (ec == http::error::end_of_stream) {
    stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ec);
    return;
  }
  // A request too large or malformed gets an answer before the close.
  if (ec == http::error::header_limit || ec == http::error::body_limit ||
      ec == http::error::bad_target || ec == http::error::bad_method ||
      ec == http::error::bad_version || ec == http::error::bad_field)
    BadRequest();
}

// Builds the short answers. The length header is worked out by prepare_payload, so the body has to
// be in place before that call.
void HttpSession::Answer(unsigned version, bool keepAlive, bool withBody, unsigned status,
                         std::string body, const char* type) {
  http::response<http::string_body> res{static_cast<http::status>(status), version};
  CommonHeaders(res);
  res.set(http::field::content_type, type);
  res.set(http::field::cache_control, "no-store");
  res.keep_alive(keepAlive);
  if (withBody) res.body() = std::move(body);
  res.prepare_payload();
  Reply(std::move(res));
}

void HttpSession::Text(const Request& request, unsigned status, std::string body) {
  Answer(request.version(), request.keep_alive(), request.method() != http::verb::head, status,
         std::move(body));
}

// Returns 0 when the upload may go on, otherwise the status, with its explanation in text. Host
// and token come first, so a caller without them learns nothing about the accepted type or size.
unsigned HttpSession::UploadRefusal(const Request& request, std::optional<std::uint64_t> length,
                                    std::string& text) const {
  const AccessPolicy& policy = server_.policy();
  const std::string_view host = View(request[http::field::host]);
  if (!policy.HostAllowed(host)) {
    text = "This server answers only at its own address.\n";
    return 403;
  }
  if (!policy.PresentsToken(View(request.target()), View(request[http::field::cookie]))) {
    text = "Open the address that `dulcora play` printed: it carries the access token.\n";
    return 403;
  }
  // Only the game's own page brings a save in; a page of another site cannot
  // send this type without asking first, and is never told yes.
  if (!policy.OriginAllowed(View(request[http::field::origin]), host)) {
    text = "Only the game's own page may bring a save in (Origin).\n";
    return 403;
  }
  if (View(request[http::field::content_type]) != "application/octet-stream") {
    text = "Send the save file as application/octet-stream.\n";
    return 415;
  }
  // A request without a stated length, sent in chunks for instance, counts as 0 and passes here;
  // the body limit set in ReadUpload stops it while it is read.
  if (length.value_or(0) > kImportLimit) {
    text = "The file is larger than " + std::to_string(kImportLimit >> 20) +
           " MB: it is not a save of this game.\n";
    return 413;
  }
  return 0;
}

// Judges the upload by its header alone, before any of the body is asked for.
void HttpSession::ReadUpload() {
  std::string text;
  const Request& header = parser_->get();
  const auto length = parser_->content_length();
  if (const unsigned status =
          UploadRefusal(header, length ? std::optional<std::uint64_t>(*length) : std::nullopt, text)) {
    // The body stays unread, so the connection closes after the answer.
    Answer(header.version(), false, true, status, std::move(text));
    return;
  }
  // Continues the same message with another body type: the new parser takes over the header
  // already read, and body bytes that came along with it are still in buffer_.
  upload_.emplace(std::move(*parser_));
  parser_.reset();
  // Replaces the unlimited size that Read had set for the header stage.
  upload_->body_limit(kImportLimit);
  // The body gets a fresh time limit instead of what the header left over.
  stream_.expires_after(kReadTimeout);
  http::async_read(
      stream_, buffer_, *upload_,
      [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnUpload(ec); });
}

// Hands the finished file to the game as an event. No read is pending until the reply comes, so
// the client's next request waits for this answer.
void HttpSession::OnUpload(beast::error_code ec) {
  if (ec == http::error::body_limit) {
    // Part of the body is still unread, so keepAlive is false.
    Answer(upload_->get().version(), false, true, 413,
           "The file is larger than " + std::to_string(kImportLimit >> 20) +
               " MB: it is not a save of this game.\n");
    return;
  }
  if (ec) return;
  auto request = upload_->release();
  upload_.reset();
  ServerEvent event;
  event.kind = ServerEvent::Kind::Upload;
  event.bytes = std::move(request.body());
  // Copied out because the request is gone by the time the game replies.
  const unsigned version = request.version();
  const bool keepAlive = request.keep_alive();
  // The game answers from its own thread; the answer is written on this one.
  // A file the game does not take is an answer too, not a failed request.
  event.reply = [self = shared_from_this(), version, keepAlive](bool taken, std::string reason) {
    nlohmann::json answer = {{"taken", taken}};
    if (!taken) answer["reason"] = std::move(reason);
    // The JSON text is made on the calling thread and moved into the posted task. Invalid UTF-8 in
    // the reason is replaced, where dump would otherwise throw.
    boost::asio::post(self->stream_.get_executor(),
                      [self, version, keepAlive,
                       text = answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)]() mutable {
                        self->Answer(version, keepAlive, true, 200, std::move(text), "application/json");
                      });
  };
  server_.Deliver(std::move(event));
}

// The checks run from general to special: host, time request, token, WebSocket upgrade, method,
// file. Each refusal answers and returns, so later steps may rely on the earlier ones.
void HttpSession::Handle(Request request) {
  const AccessPolicy& policy = server_.policy();
  // An own copy, so that path, which points into it, stays valid after the request is moved away.
  const std::string target(request.target());
  const std::string_view path = PathOf(target);
  const std::string host(request[http::field::host]);

  if (!policy.HostAllowed(host)) {
    Text(request, 403, "This server answers only at its own address.\n");
    return;
  }
  const bool read = request.method() == http::verb::get || request.method() == http::verb::head;

  // The game's own time request comes from this machine without the token.
  if (path == "/Date.php" && read &&
      (peerIsLoopback_ || policy.PresentsToken(target, View(request[http::field::cookie])))) {
    Text(request, 200, server_.options().dateText ? server_.options().dateText() : "");
    return;
  }
  if (!policy.PresentsToken(target, View(request[http::field::cookie]))) {
    Text(request, 403,
         "Open the address that `dulcora play` printed: it carries the access token.\n");
    return;
  }

  if (beast::websocket::is_upgrade(request)) {
    if (path != "/ws" || !server_.options().gameSocket) {
      Text(request, 404, "not found\n");
      return;
    }
    if (!policy.OriginAllowed(View(request[http::field::origin]), host)) {
      Text(request, 403, "WebSocket refused: the page is not from this server (Origin).\n");
      return;
    }
    if (!server_.HasRoomForClient()) {
      Text(request, 503, "Too many tabs are watching this game.\n");
      return;
    }
    // The read limit is lifted before the socket leaves this stream. The session starts no further
    // operation, so it ends once the connection has taken over.
    stream_.expires_never();
    auto connection = std::make_shared<ClientConnection>(server_, stream_.release_socket(),
                                                         server_.NextClientId());
    connection->Accept(std::move(request));
    return;
  }

  if (!read) {
    Text(request, 405, "only GET and HEAD\n");
    return;
  }
  const auto file = server_.files().Resolve(target);
  if (!file) {
    // Only the front page explains the missing build; other paths get the plain 404.
    if (!server_.files().available() && path == "/") {
      Text(request, 503,
           "The browser client is not built yet: run `make play` (or `npm ci && npm run build` "
           "in web/).\n");
      return;
    }
    Text(request, 404, "not found\n");
    return;
  }

  // Opened before an answer is begun, so a file that cannot be opened still becomes a 404.
  http::file_body::value_type body;
  beast::error_code ec;
  body.open(file->c_str(), beast::file_mode::scan, ec);
  if (ec) {
    Text(request, 404, "not found\n");
    return;
  }
  const bool html = file->extension() == ".html";
  const bool hashed = path.starts_with("/assets/");
  // Taken now because the GET answer below moves the body away, and both answers need the size.
  const auto size = body.size();
  // Gives GET and HEAD the same headers. The token test passes an empty cookie, so the cookie is
  // set only when the address itself carried the token. The long cache time is 365 days of 86400
  // seconds.
  auto decorate = [&](auto& res) {
    CommonHeaders(res);
    res.set(http::field::content_type, std::string(StaticFiles::ContentType(*file)));
    // Built assets carry a content hash in their names; the page does not.
    res.set(http::field::cache_control,
            hashed ? "public, max-age=31536000, immutable" : "no-cache");
    if (html) res.set("Content-Security-Policy", kPagePolicy);
    // The page's own requests (scripts, the socket) then carry the token.
    if (policy.tokenRequired() && policy.PresentsToken(target, {}))
      res.set(http::field::set_cookie, std::string(AccessPolicy::kCookie) + "=" + policy.token() +
                                           "; Path=/; HttpOnly; SameSite=Strict");
    res.keep_alive(request.keep_alive());
  };
  if (request.method() == http::verb::head) {
    http::response<http::empty_body> res{http::status::ok, request.version()};
    decorate(res);
    // Set by hand: HEAD has an empty body but has to state the length that a GET would send.
    res.content_length(size);
    Reply(std::move(res));
    return;
  }
  // Body and header are built in place from two argument tuples, which lets the open file be moved
  // in.
  http::response<http::file_body> res{std::piecewise_construct, std::make_tuple(std::move(body)),
                                      std::make_tuple(http::status::ok, request.version())};
  decorate(res);
  res.content_length(size);
  Reply(std::move(res));
}

// The write works on the message after this function has returned, so the message moves to the
// heap and the handler shares it until the write is done.
template <class Response>
void HttpSession::Reply(Response response) {
  auto owned = std::make_shared<Response>(std::move(response));
  http::async_write(
      stream_, *owned, [self = shared_from_this(), owned](beast::error_code ec, std::size_t) {
        if (ec) return;
        // True when the end of the answer is marked by closing, as with keep_alive(false).
        // Otherwise the next read starts only now, so answers leave in the order of the requests.
        if (owned->need_eof()) {
          self->stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ec);
          return;
        }
        self->Read();
      });
}

}  // namespace dulcora
