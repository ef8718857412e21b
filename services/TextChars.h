#pragma once
#include <string_view>

namespace dulcora {

// What the culture's number and date texts both read and write.
inline constexpr std::string_view kNoBreakSpace = "\u00A0";

constexpr bool IsAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace dulcora
