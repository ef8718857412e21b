#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clock.h"

namespace dulcora {

// The device's number and date conventions.
class Culture {
 public:
  virtual ~Culture() = default;
  virtual std::string_view Name() const = 0;  // "en-US"
  virtual char DecimalSeparator() const = 0;
  // The default double-to-text: the shortest text that parses back to the
  // same double in this culture (exponent form for very large/small values).
  virtual std::string DoubleToText(double value) const = 0;
  // The default text-to-double of this culture; empty on text it cannot read.
  virtual std::optional<double> TextToDouble(std::string_view text) const = 0;
  // "f0", "f1", "f2": fixed point with that many decimals, halves away from zero.
  virtual std::string Fixed(double value, int decimals) const = 0;
  // The custom pattern "#.#": at most one decimal, halves away from zero, no
  // leading zero before the separator, no trailing ".0"; zero gives "".
  virtual std::string HashDotHash(double value) const = 0;
  // The default date-and-time text of this culture and its parse.
  virtual std::string DateTimeToText(DateTime value) const = 0;
  virtual std::optional<DateTime> TextToDateTime(std::string_view text) const = 0;
};

// The cultures the game ships with, by name ("en-US"); nullptr for any other.
const Culture* FindCulture(std::string_view name);
std::vector<std::string> CultureNames();

// Culture-independent date texts with an explicit pattern of the letters
// dd MM yyyy hh HH mm ss tt and literal separators.
std::string FormatDateInvariant(DateTime value, std::string_view pattern);
std::optional<DateTime> ParseDateInvariant(std::string_view text, std::string_view pattern);

}  // namespace dulcora
