/*
 * Serves one HTTP route with the text that the dateText callback returns. Start opens the
 * listening socket on the caller's thread, then hands it to a background thread that runs Serve
 * until Stop sets the flag. Connections are handled one after another on that thread, and the
 * callback runs there too.
 */
#include "app/TimeServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sstream>

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace dulcora {
namespace http = boost::beast::http;

TimeServer::TimeServer(std::string host, int port, std::function<std::string()> dateText)
    : host_(std::move(host)), port_(port), dateText_(std::move(dateText)) {}

TimeServer::~TimeServer() { Stop(); }

bool TimeServer::Start(std::string& error) {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listener_ < 0) {
    error = "time server: cannot make a socket";
    return false;
  }
  const int yes = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port_));
  if (::inet_pton(AF_INET, host_.c_str(), &addr.sin_addr) != 1) {
    error = "time server: not an IPv4 address: " + host_;
    return false;
  }
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listener_, 16) != 0) {
    error = "time server: cannot listen on " + host_ + ":" + std::to_string(port_);
    return false;
  }
  // With port 0 the system picks a free port, so the real one is read back for port().
  socklen_t len = sizeof addr;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Started last, so listener_ and port_ are settled before Serve runs.
  thread_ = std::thread([this] { Serve(); });
  return true;
}

void TimeServer::Stop() {
  // The flag comes first, or the join would never end; the socket is closed after the join because
  // Serve still uses it until then. A second call finds nothing to join or close.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) ::close(listener_);
  listener_ = -1;
}

void TimeServer::Serve() {
  while (!stop_) {
    pollfd p{listener_, POLLIN, 0};
    // The 100 ms limit lets an idle loop notice stop_ without a connection arriving.
    if (::poll(&p, 1, 100) <= 0) continue;
    const int fd = ::accept(listener_, nullptr, nullptr);
    if (fd < 0) continue;
    // One short request per connection, with a read limit and a timeout.
    timeval timeout{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string raw;
    char buf[1024];
    // A request may arrive in pieces, so reading goes on until the blank line that ends the
    // headers, the size limit, or a close, error or timeout. Whatever came is still answered.
    while (raw.find("\r\n\r\n") == std::string::npos && raw.size() < 8192) {
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      raw.append(buf, static_cast<std::size_t>(n));
    }
    http::response<http::string_body> res;
    res.version(11);
    res.set(http::field::content_type, "text/plain; charset=utf-8");
    res.set(http::field::connection, "close");
    const auto line = raw.substr(0, raw.find("\r\n"));
    // The space or '?' ends the path, so "/Date.phpx" does not match.
    if (line.rfind("GET /Date.php ", 0) == 0 || line.rfind("GET /Date.php?", 0) == 0) {
      res.result(http::status::ok);
      res.body() = dateText_();
    } else {
      res.result(http::status::not_found);
      res.body() = "not found\n";
    }
    // Sets Content-Length from the body, so the body must be filled in before this.
    res.prepare_payload();
    std::ostringstream out;
    out << res;
    const std::string text = out.str();
    ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    ::close(fd);
  }
}

}  // namespace dulcora
