#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/Clock.h"

namespace dulcora {

// Every date text of the game, written and read in one place: the patterns
// of the cultures ("M/d/yyyy h:mm:ss tt"), the culture-independent patterns
// of saved dates and the time server ("dd-MM-yyyy hh:mm:ss:tt"), and ISO
// 8601 local text ("2026-12-23T06:10:39"). DateTime::ParseIso/FormatIso and
// FormatDateInvariant/ParseDateInvariant are defined here.
class DateText {
 public:
  // How a pattern is read.
  enum class Style {
    // The letters dd MM yyyy hh HH mm ss tt, each exactly that many digits;
    // every other character stands for itself.
    Invariant,
    // Also d M h H, one or two digits; a blank also takes the no-break
    // spaces that some runtimes put before the designator.
    Culture,
  };

  static std::string Format(DateTime value, std::string_view pattern, Style style);
  // Nothing when the text does not have the pattern's shape or names no
  // real date and time. A 12-hour clock without a designator is the morning.
  static std::optional<DateTime> Parse(std::string_view text, std::string_view pattern,
                                       Style style);
};

}  // namespace dulcora
