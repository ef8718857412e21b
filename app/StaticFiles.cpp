/*
 * Maps a request target to a real file under one root directory, and a file to its content type.
 * The constructor resolves the root once, and Resolve measures each request against that canonical
 * path. Resolve cuts off the query, decodes, checks each segment and only then asks the file
 * system. Decoding must come before the segment check, so that "%2e%2e" is seen as "..".
 */
#include "app/StaticFiles.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <utility>

namespace dulcora {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decoding; empty on a broken escape or a byte no file name needs.
std::optional<std::string> Decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      // An escape needs two more characters: "%4" at the end is refused, while "%41" gives 4 * 16
      // + 1 = 65, an 'A'.
      if (i + 2 >= text.size()) return std::nullopt;
      const int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      c = static_cast<char>(hi * 16 + lo);
      i += 2;
    }
    if (c == '\0' || c == '\\') return std::nullopt;
    out.push_back(c);
  }
  return out;
}

// Compares whole path elements, not characters, so a root /srv/app does not contain /srv/app2/x.
// Both paths must be canonical for the answer to mean anything.
bool Within(const std::filesystem::path& root, const std::filesystem::path& p) {
  const auto [r, q] = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
  return r == root.end();
}

}  // namespace

StaticFiles::StaticFiles(const std::filesystem::path& root) {
  std::error_code ec;
  auto canonical = std::filesystem::canonical(root, ec);
  // On failure root_ stays empty, which makes available() false and Resolve refuse everything.
  if (!ec && std::filesystem::is_directory(canonical, ec)) root_ = std::move(canonical);
}

std::optional<std::filesystem::path> StaticFiles::Resolve(std::string_view target) const {
  if (root_.empty()) return std::nullopt;
  // Cut before decoding, so an escaped "%3F" stays part of the file name.
  target = target.substr(0, target.find_first_of("?#"));
  if (target.empty() || target.front() != '/') return std::nullopt;
  const auto decoded = Decode(target);
  if (!decoded) return std::nullopt;
  std::string rel = decoded->substr(1);
  if (rel.empty()) rel = "index.html";

  // Every segment must be a plain name: no "..", no ".", no hidden files.
  std::filesystem::path path = root_;
  std::size_t start = 0;
  // The <= gives a trailing slash one more round: "a/" yields "a", then an empty segment, which is
  // refused. Without a slash left, start ends at size + 1 and the loop stops.
  while (start <= rel.size()) {
    const std::size_t end = std::min(rel.find('/', start), rel.size());
    const std::string_view segment = std::string_view(rel).substr(start, end - start);
    if (segment.empty() || segment.front() == '.') return std::nullopt;
    path /= std::string(segment);
    start = end + 1;
  }

  // Links may point anywhere; what counts is where the file really is.
  std::error_code ec;
  const auto real = std::filesystem::canonical(path, ec);
  if (ec || !Within(root_, real)) return std::nullopt;
  if (!std::filesystem::is_regular_file(real, ec)) return std::nullopt;
  return real;
}

std::string_view StaticFiles::ContentType(const std::filesystem::path& file) {
  static const std::pair<std::string_view, std::string_view> types[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".txt", "text/plain; charset=utf-8"},
      {".webmanifest", "application/manifest+json"},
      {".wasm", "application/wasm"},
  };
  // Only the last extension counts, so "app.js.map" is JSON. The match is case-sensitive: ".PNG"
  // gets the fallback type.
  const std::string ext = file.extension().string();
  for (const auto& [e, type] : types)
    if (e == ext) return type;
  return "application/octet-stream";
}

}  // namespace dulcora
