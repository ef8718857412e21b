#include "services/CultureInfo.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

#include "host/CharConv.h"
#include "services/DateText.h"
#include "services/TextChars.h"

namespace dulcora {

namespace {

constexpr std::string_view kNaN = "NaN";
constexpr std::string_view kInfinity = "\u221E";

// Significant digits of a double and its decimal exponent: value = d.ddd x 10^exponent.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

// Reads the "d.ddde+XX" that std::to_chars writes in scientific form.
Decimal SplitScientific(std::string_view text) {
  Decimal d;
  const std::size_t e = text.find('e');
  for (const char c : text.substr(0, e)) {
    if (c != '.') d.digits += c;
  }
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(),
                  d.exponent);
  return d;
}

// The shortest digits that read back to the same double (magnitude >= 0, finite).
Decimal ShortestDigits(double magnitude) {
  std::array<char, 32> buf;
  const auto r = ToCharsScientific(buf.data(), buf.data() + buf.size(), magnitude);
  return SplitScientific(std::string_view(buf.data(), r.ptr - buf.data()));
}

// Adds one to a string of decimal digits; "" counts as zero.
void Increment(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
}

bool AllZeros(std::string_view digits) {
  return std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; });
}

std::optional<std::string> NonFiniteText(double value) {
  if (std::isnan(value)) return std::string(kNaN);
  if (std::isinf(value)) {
    std::string text = value < 0 ? "-" : "";
    text += kInfinity;
    return text;
  }
  return std::nullopt;
}

bool IsWhite(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsWhite(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsWhite(s.back())) s.remove_suffix(1);
  return s;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
           return lower(x) == lower(y);
         });
}

void AppendNumber(std::string& out, int value, int width) {
  const std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < width) out.append(width - digits.size(), '0');
  out += digits;
}

}  // namespace

const CultureInfo* CultureInfo::Find(std::string_view name) {
  static const CultureInfo kCultures[] = {
      CultureInfo("en-US", '.', ",", "M/d/yyyy", "h:mm:ss tt"),
      CultureInfo("de-DE", ',', ".", "dd.MM.yyyy", "HH:mm:ss"),
      CultureInfo("ru-RU", ',', kNoBreakSpace, "dd.MM.yyyy", "H:mm:ss"),
  };
  for (const CultureInfo& c : kCultures) {
    if (c.name_ == name) return &c;
  }
  return nullptr;
}

std::vector<std::string> CultureInfo::Names() {
  return {"en-US", "de-DE", "ru-RU"};
}

const Culture* FindCulture(std::string_view name) {
  return CultureInfo::Find(name);
}

std::vector<std::string> CultureNames() {
  return CultureInfo::Names();
}

std::string CultureInfo::DateTimePattern() const {
  return std::string(datePattern_) + " " + std::string(timePattern_);
}

// Laid out as the runtime's default double text: plain digits while the decimal
// point falls within the significant digits (at least 15 places) and no more
// than four zeros follow it, scientific "d.dddE+XX" beyond.
std::string CultureInfo::DoubleToText(double value) const {
  if (auto special = NonFiniteText(value)) return *special;
  const Decimal d = ShortestDigits(std::fabs(value));
  const int count = static_cast<int>(d.digits.size());
  const int scale = d.exponent + 1;  // digits before the decimal point
  std::string out = std::signbit(value) ? "-" : "";
  if (scale > std::max(count, 15) || scale < -3) {
    out += d.digits[0];
    if (count > 1) {
      out += decimal_;
      out.append(d.digits, 1);
    }
    out += d.exponent < 0 ? "E-" : "E+";
    AppendNumber(out, std::abs(d.exponent), 2);
  } else if (scale <= 0) {
    out += '0';
    out += decimal_;
    out.append(-scale, '0');
    out += d.digits;
  } else if (scale < count) {
    out.append(d.digits, 0, scale);
    out += decimal_;
    out.append(d.digits, scale);
  } else {
    out += d.digits;
    out.append(scale - count, '0');
  }
  return out;
}

std::optional<double> CultureInfo::TextToDouble(std::string_view text) const {
  std::string_view s = Trim(text);
  bool negative = false;
  std::string_view unsignedPart = s;
  if (!unsignedPart.empty() && (unsignedPart[0] == '-' || unsignedPart[0] == '+')) {
    negative = unsignedPart[0] == '-';
    unsignedPart.remove_prefix(1);
  }
  if (unsignedPart == kInfinity || EqualsIgnoreCase(unsignedPart, "Infinity")) {
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  }
  if (EqualsIgnoreCase(unsignedPart, kNaN)) return std::numeric_limits<double>::quiet_NaN();

  s = unsignedPart;
  std::size_t at = 0;
  std::string integer, fraction;
  // Group separators may stand anywhere in the integer part after its first
  // digit; a plain blank stands in for a no-break space one.
  while (at < s.size()) {
    if (IsAsciiDigit(s[at])) {
      integer += s[at++];
    } else if (!integer.empty() && s.substr(at).starts_with(group_)) {
      at += group_.size();
    } else if (!integer.empty() && group_ == kNoBreakSpace && s[at] == ' ') {
      ++at;
    } else {
      break;
    }
  }
  if (at < s.size() && s[at] == decimal_) {
    ++at;
    while (at < s.size() && IsAsciiDigit(s[at])) fraction += s[at++];
  }
  if (integer.empty() && fraction.empty()) return std::nullopt;
  long long exponent = 0;
  if (at < s.size() && (s[at] == 'e' || s[at] == 'E')) {
    ++at;
    bool negativeExponent = false;
    if (at < s.size() && (s[at] == '-' || s[at] == '+')) negativeExponent = s[at++] == '-';
    if (at >= s.size() || !IsAsciiDigit(s[at])) return std::nullopt;
    while (at < s.size() && IsAsciiDigit(s[at])) {
      // Past this the value is 0 or infinite whatever the digits say.
      if (exponent < 100000000) exponent = exponent * 10 + (s[at] - '0');
      ++at;
    }
    if (negativeExponent) exponent = -exponent;
  }
  if (at != s.size()) return std::nullopt;

  std::string plain = negative ? "-" : "";
  plain += integer.empty() ? "0" : integer;
  if (!fraction.empty()) plain += '.' + fraction;
  plain += 'e' + std::to_string(exponent);
  double value = 0;
  const auto r = FromChars(plain.data(), plain.data() + plain.size(), value);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large gives infinity, too small zero, as the runtime's parse does.
    const std::string digits = integer + fraction;
    const std::size_t first = digits.find_first_not_of('0');
    const long long magnitude =
        static_cast<long long>(integer.size()) - static_cast<long long>(first) + exponent;
    value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    if (negative) value = -value;
  } else if (r.ec != std::errc() || r.ptr != plain.data() + plain.size()) {
    return std::nullopt;
  }
  return value;
}

// Rounds the exact binary value, so 1.005 (just below the tie in binary) gives
// "1.00" while 0.125, an exact tie, gives "0.13".
std::string CultureInfo::Fixed(double value, int decimals) const {
  if (auto special = NonFiniteText(value)) return *special;
  decimals = std::clamp(decimals, 0, 100);
  const double magnitude = std::fabs(value);
  // A double m * 2^(e-53) has at most 53 - e fractional digits, so with that
  // many the expansion is exact and the first dropped digit decides the rounding.
  int binaryExponent = 0;
  std::frexp(magnitude, &binaryExponent);
  const int places = std::clamp(53 - binaryExponent, decimals + 1, 1100);
  std::array<char, 1500> buf;
  const auto r =
      ToChars(buf.data(), buf.data() + buf.size(), magnitude, std::chars_format::fixed, places);
  const std::string_view exact(buf.data(), r.ptr - buf.data());
  const std::size_t point = exact.find('.');
  std::string digits(exact.substr(0, point));
  const std::string_view fraction = exact.substr(point + 1);
  digits.append(fraction.substr(0, decimals));
  if (fraction[decimals] >= '5') Increment(digits);

  std::string out = std::signbit(value) && !AllZeros(digits) ? "-" : "";
  const std::size_t integerDigits = digits.size() - decimals;
  out.append(digits, 0, integerDigits);
  if (decimals > 0) {
    out += decimal_;
    out.append(digits, integerDigits);
  }
  return out;
}

// The runtime first takes the value to 15 significant digits and rounds those,
// so a value that reads as a tie (0.15, 1.45) rounds away from zero.
std::string CultureInfo::HashDotHash(double value) const {
  if (auto special = NonFiniteText(value)) return *special;
  std::array<char, 32> buf;
  const auto r = ToChars(buf.data(), buf.data() + buf.size(), std::fabs(value),
                         std::chars_format::scientific, 14);
  const Decimal d = SplitScientific(std::string_view(buf.data(), r.ptr - buf.data()));
  // The value times ten, as whole digits.
  const int keep = d.exponent + 2;
  std::string tenths;
  if (keep >= static_cast<int>(d.digits.size())) {
    tenths = d.digits + std::string(keep - d.digits.size(), '0');
  } else if (keep >= 0) {
    tenths = d.digits.substr(0, keep);
    if (d.digits[keep] >= '5') Increment(tenths);
  }
  tenths.erase(0, tenths.find_first_not_of('0'));
  if (tenths.empty()) return "";

  std::string out = std::signbit(value) ? "-" : "";
  out.append(tenths, 0, tenths.size() - 1);
  if (tenths.back() != '0') {
    out += decimal_;
    out += tenths.back();
  }
  return out;
}

std::string CultureInfo::DateTimeToText(DateTime value) const {
  return DateText::Format(value, DateTimePattern(), DateText::Style::Culture);
}

std::optional<DateTime> CultureInfo::TextToDateTime(std::string_view text) const {
  const std::string_view s = Trim(text);
  if (auto full = DateText::Parse(s, DateTimePattern(), DateText::Style::Culture)) return full;
  return DateText::Parse(s, datePattern_, DateText::Style::Culture);
}

}  // namespace dulcora
