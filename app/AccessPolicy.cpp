/*
 * Decides whether a request's Host is acceptable, whether it carries the token and whether its
 * Origin matches. Only OriginAllowed includes another of these checks, HostAllowed; a caller has
 * to ask for the token check separately. The settings are fixed at construction, and NewToken
 * returns a token without storing it.
 */
#include "app/AccessPolicy.h"

#include <array>
#include <random>

namespace dulcora {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

AccessPolicy::AccessPolicy(std::string token, bool loopbackOnly, int port)
    : token_(std::move(token)), loopbackOnly_(loopbackOnly), port_(port) {}

std::string AccessPolicy::NewToken() {
  std::random_device device;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  // Four 32-bit words give eight digits each, highest first. Leading zeros are kept, so 0x2a
  // becomes "0000002a" and the length never varies.
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t word = device();
    for (int shift = 28; shift >= 0; shift -= 4) token.push_back(kHex[(word >> shift) & 0xF]);
  }
  return token;
}

bool AccessPolicy::IsLoopback(std::string_view host) {
  // The bracketed form is what remains of "[::1]:8080" once HostAllowed has cut off the port.
  if (host == "localhost" || host == "::1" || host == "[::1]") return true;
  // 127.x.y.z, written as a dotted quad.
  if (!host.starts_with("127.")) return false;
  int dots = 0;
  for (char c : host) {
    if (c == '.') {
      ++dots;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return dots == 3;
}

bool AccessPolicy::HostAllowed(std::string_view hostHeader) const {
  if (!loopbackOnly_) return !hostHeader.empty();
  const std::string port = ":" + std::to_string(port_);
  // The port must be spelled out: for port 8080, "localhost:8080" leaves "localhost" to be tested,
  // while a bare "localhost" is refused.
  if (!hostHeader.ends_with(port)) return false;
  return IsLoopback(hostHeader.substr(0, hostHeader.size() - port.size()));
}

bool AccessPolicy::Matches(std::string_view candidate) const {
  // Same work whatever the first differing character, so timing tells nothing.
  if (candidate.size() != token_.size()) return false;
  // Collects the differing bits of all positions; a single mismatch leaves a bit set that later
  // characters cannot clear.
  unsigned char diff = 0;
  for (std::size_t i = 0; i < token_.size(); ++i)
    diff |= static_cast<unsigned char>(candidate[i] ^ token_[i]);
  return diff == 0;
}

bool AccessPolicy::PresentsToken(std::string_view target, std::string_view cookieHeader) const {
  if (!tokenRequired()) return true;
  if (Matches(QueryParameter(target, "token"))) return true;
  // A cookie with the right name but the wrong value does not end the search, so a later one can
  // still match.
  while (!cookieHeader.empty()) {
    const std::size_t end = cookieHeader.find(';');
    const std::string_view pair = Trim(cookieHeader.substr(0, end));
    const std::size_t eq = pair.find('=');
    if (eq != std::string_view::npos && pair.substr(0, eq) == kCookie &&
        Matches(pair.substr(eq + 1)))
      return true;
    if (end == std::string_view::npos) break;
    cookieHeader.remove_prefix(end + 1);
  }
  return false;
}

bool AccessPolicy::OriginAllowed(std::string_view origin, std::string_view hostHeader) const {
  if (!HostAllowed(hostHeader)) return false;
  return origin.starts_with("http://") && origin.substr(7) == hostHeader;
}

std::string AccessPolicy::QueryParameter(std::string_view target, std::string_view name) {
  const std::size_t q = target.find('?');
  if (q == std::string_view::npos) return {};
  std::string_view query = target.substr(q + 1);
  // Without a fragment, find returns npos and substr keeps the whole query.
  query = query.substr(0, query.find('#'));
  while (!query.empty()) {
    const std::size_t end = query.find('&');
    const std::string_view pair = query.substr(0, end);
    const std::size_t eq = pair.find('=');
    // The first match wins: "a=1&a=2" gives "1". A name without '=' yields an empty text, just as
    // an absent one does.
    if (pair.substr(0, eq) == name)
      return eq == std::string_view::npos ? std::string() : std::string(pair.substr(eq + 1));
    if (end == std::string_view::npos) break;
    query.remove_prefix(end + 1);
  }
  return {};
}

}  // namespace dulcora
