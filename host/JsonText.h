#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace dulcora {

// JSON text parsed without throwing, with the place of a fault.
class JsonText {
 public:
  // On failure `stop` is the 0-based offset where parsing stopped and
  // `reason` says why (bad syntax, a number too large for a double, bytes
  // that are not UTF-8).
  static std::optional<nlohmann::json> Parse(std::string_view text, std::size_t& stop,
                                             std::string& reason);
  // "line:column" (1-based) of a byte offset in text.
  static std::string Place(std::string_view text, std::size_t offset);
  // Compact JSON text; bytes of a string that are not UTF-8 are replaced
  // (U+FFFD) rather than thrown on.
  static std::string Dump(const nlohmann::json& value);
};

}  // namespace dulcora
