#pragma once
#include <string>
#include <string_view>

namespace dulcora {

// Who may use the game server. Bound to loopback, only pages of this machine
// reach it, and the Host header must name a loopback address (so another site
// cannot reach it through a rebound DNS name). Bound beyond loopback, every
// request must present the access token, in the URL (?token=) or in the
// cookie the server sets when the page is loaded with it. WebSocket
// handshakes must come from a page of this server (Origin matches Host).
class AccessPolicy {
 public:
  static constexpr std::string_view kCookie = "dulcora_token";

  // An empty token means none is asked for.
  AccessPolicy(std::string token, bool loopbackOnly, int port);

  // A fresh random token (32 hexadecimal digits).
  static std::string NewToken();
  // Whether the address text names this machine only (127.0.0.0/8, ::1, localhost).
  static bool IsLoopback(std::string_view host);

  bool tokenRequired() const { return !token_.empty(); }
  const std::string& token() const { return token_; }

  bool HostAllowed(std::string_view hostHeader) const;
  // The token given in a request target's query or in its Cookie header.
  bool PresentsToken(std::string_view target, std::string_view cookieHeader) const;
  bool OriginAllowed(std::string_view origin, std::string_view hostHeader) const;

  // The value of a query parameter of a request target ("" when absent).
  static std::string QueryParameter(std::string_view target, std::string_view name);

 private:
  bool Matches(std::string_view candidate) const;

  std::string token_;
  bool loopbackOnly_;
  int port_;
};

}  // namespace dulcora
