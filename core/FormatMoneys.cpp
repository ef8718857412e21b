#include "core/FormatMoneys.h"

#include <cmath>

#include "platform/Culture.h"

namespace dulcora {
namespace {

// Drops the zeros a fixed text ends in, and the separator they leave.
std::string TrimFraction(std::string text, char separator) {
  if (text.find(separator) == std::string::npos) return text;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == separator) text.pop_back();
  return text;
}

// 1.23e15 (scientific) or 1.23E15 / 12.3E15 / 123E15 (engineering, exponents
// in steps of three). Three significant digits either way; rounding that
// carries into the next power moves the exponent on (9.996e3 gives 1e4).
std::string PowerOfTen(double amount, MoneyNotation notation, const Culture& culture) {
  const bool engineering = notation == MoneyNotation::Engineering;
  int exponent = static_cast<int>(std::floor(std::log10(amount)));
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int shown = engineering ? exponent - ((exponent % 3) + 3) % 3 : exponent;
    const int whole = exponent - shown + 1;  // digits before the separator
    const int decimals = 3 - whole;
    const double mantissa = amount / std::pow(10.0, shown);
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(mantissa * scale) / scale;
    if (rounded >= std::pow(10.0, whole) && attempt == 0) {
      ++exponent;
      continue;
    }
    return TrimFraction(culture.Fixed(rounded, decimals), culture.DecimalSeparator()) +
           (engineering ? "E" : "e") + std::to_string(shown);
  }
  return {};
}

}  // namespace

std::string FormatMoneys::FormatMoney(double amount, const Culture& culture) {
  // Amounts below a thousand read the same in every notation.
  if (culture.Notation() != MoneyNotation::Letters && amount >= 1000 && std::isfinite(amount))
    return PowerOfTen(amount, culture.Notation(), culture);
  std::size_t i = 0;
  double v = amount;
  while (i + 1 < names.size() && v >= 1000) {
    v /= 1000;
    ++i;
  }
  return culture.HashDotHash(v) + std::string(names[i]);
}

}  // namespace dulcora
