#include "host/JsonText.h"

#include <algorithm>

namespace dulcora {
namespace {

using nlohmann::json;

// The library's tree builder, which also keeps where the parser stopped: an
// overflowing number is reported through the same call as a syntax error,
// and only here does its place survive.
class PlacedDomParser : public nlohmann::detail::json_sax_dom_parser<json> {
 public:
  explicit PlacedDomParser(json& root) : json_sax_dom_parser(root, false) {}
  template <class Exception>
  bool parse_error(std::size_t position, const std::string&, const Exception& e) {
    stop = position;
    reason = e.what();
    failed = true;
    return false;
  }
  std::size_t stop = 0;
  std::string reason;
  bool failed = false;
};

// "[json.exception.parse_error.101] parse error at line 1, column 2: syntax
// error ..." → "syntax error ..."
std::string Reason(const std::string& what) {
  if (const auto p = what.find("syntax error"); p != std::string::npos) return what.substr(p);
  if (const auto p = what.find("] "); p != std::string::npos) return what.substr(p + 2);
  return what;
}

}  // namespace

std::optional<json> JsonText::Parse(std::string_view text, std::size_t& stop,
                                    std::string& reason) {
  json root;
  PlacedDomParser sax(root);
  const bool ok = json::sax_parse(text.begin(), text.end(), &sax);
  if (ok && !sax.failed) return root;
  // Positions count characters read, so the offending one is the last read.
  stop = std::min<std::size_t>(sax.stop == 0 ? 0 : sax.stop - 1, text.size());
  reason = sax.failed ? Reason(sax.reason) : "malformed JSON";
  return std::nullopt;
}

std::string JsonText::Place(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  std::size_t line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  return std::to_string(line) + ":" + std::to_string(offset - lineStart + 1);
}

std::string JsonText::Dump(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace dulcora
