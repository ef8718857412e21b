/*
 * Gives the rest of the program one set of float conversions, with a macro choosing between two
 * groups of definitions. One forwards to the standard library. The other cuts out the text
 * from_chars would accept, lets strtod or strtof parse it, and finds the shortest output by
 * printing with more digits until the value reads back.
 */
#include "host/CharConv.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// libstdc++ announces floating-point conversions with __cpp_lib_to_chars.
#if defined(__cpp_lib_to_chars) || (defined(_LIBCPP_VERSION) && _LIBCPP_VERSION >= 170000)
#define DULCORA_STD_FLOAT_CHARCONV 1
#endif

namespace dulcora {

#ifdef DULCORA_STD_FLOAT_CHARCONV

std::from_chars_result FromChars(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value);
}
std::from_chars_result FromChars(const char* first, const char* last, float& value) {
  return std::from_chars(first, last, value);
}
// Here the library picks fixed or scientific notation, whichever is shorter; the fallback below
// writes scientific only, so callers must accept both.
std::to_chars_result ToChars(char* first, char* last, float value) {
  return std::to_chars(first, last, value);
}
std::to_chars_result ToCharsScientific(char* first, char* last, double value) {
  return std::to_chars(first, last, value, std::chars_format::scientific);
}
std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format,
                             int precision) {
  return std::to_chars(first, last, value, format, precision);
}

#else

namespace {

// The number from_chars would read at the start of [first, last): an
// optional '-', then digits with an optional point and exponent, or inf/nan.
// Returns the copy to hand to strtod, or empty when there is none.
std::string Candidate(const char* first, const char* last) {
  // The copy gives strtod the terminating zero it needs, which the caller's range need not have.
  std::string text(first, last);
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  if (i >= text.size()) return {};
  const char c = text[i];
  // Passed on whole: the parser decides whether this is a real inf or nan and how much of it
  // belongs to the number.
  if (c == 'i' || c == 'I' || c == 'n' || c == 'N') return text;
  const std::size_t start = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
  // "-" are refused.
  std::size_t digits = i - start;
  if (i < text.size() && text[i] == '.') {
    ++i;
    const std::size_t f = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    digits += i - f;
  }
  if (digits == 0) return {};
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    const std::size_t e = j;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
    // An exponent counts only if it has digits: "1e+" reads as "1" and leaves "e+" to the caller.
    if (j > e) i = j;
  }
  // Hexadecimal and anything after the number are not read.
  return text.substr(0, i);
}

// On any error the caller's value is left as it was.
template <class T, class Parse>
std::from_chars_result Read(const char* first, const char* last, T& value, Parse parse) {
  const std::string text = Candidate(first, last);
  if (text.empty()) return {first, std::errc::invalid_argument};
  char* end = nullptr;
  // strtod does not clear errno on success, so an old ERANGE would otherwise be taken for this
  // call's.
  errno = 0;
  const T parsed = parse(text.c_str(), &end);
  // The copy starts where the caller's range does, so this offset is also valid from first.
  const auto used = static_cast<std::size_t>(end - text.c_str());
  if (used == 0) return {first, std::errc::invalid_argument};
  // ERANGE may also be set for a tiny subnormal result, which is kept; only overflow to infinity
  // ("1e999") or underflow to zero ("1e-999") is refused.
  if (errno == ERANGE && (std::isinf(parsed) || parsed == 0))
    return {first + used, std::errc::result_out_of_range};
  value = parsed;
  return {first + used, std::errc()};
}

std::to_chars_result Copy(char* first, char* last, const char* text) {
  const std::size_t n = std::strlen(text);
  // Text that fills the range exactly fits, as no terminating zero is copied.
  if (static_cast<std::size_t>(last - first) < n) return {last, std::errc::value_too_large};
  std::memcpy(first, text, n);
  return {first + n, std::errc()};
}

// printf writes at least two exponent digits, as to_chars does.
std::to_chars_result Shortest(char* first, char* last, double value, bool single) {
  char buf[64];
  // For 0.25, precision 0 prints "2e-01", which reads back differently, and precision 1 prints
  // "2.5e-01", which ends the search. A NaN never equals itself, so it runs through every
  // precision and keeps the last text.
  for (int precision = 0; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*e", precision, value);
    // A float is compared as a float: 0.1f then stops at "1e-01", where comparing as a double
    // would ask for many more digits.
    const bool same = single ? std::strtof(buf, nullptr) == static_cast<float>(value)
                             : std::strtod(buf, nullptr) == value;
    if (same) break;
  }
  return Copy(first, last, buf);
}

}  // namespace

std::from_chars_result FromChars(const char* first, const char* last, double& value) {
  return Read(first, last, value, [](const char* s, char** e) { return std::strtod(s, e); });
}
std::from_chars_result FromChars(const char* first, const char* last, float& value) {
  return Read(first, last, value, [](const char* s, char** e) { return std::strtof(s, e); });
}
// Scientific: callers only read the digits and the exponent back.
std::to_chars_result ToChars(char* first, char* last, float value) {
  return Shortest(first, last, value, true);
}
std::to_chars_result ToCharsScientific(char* first, char* last, double value) {
  return Shortest(first, last, value, false);
}
std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format,
                             int precision) {
  const char* spec = format == std::chars_format::fixed ? "%.*f" : "%.*e";
  const int n = std::snprintf(first, static_cast<std::size_t>(last - first), spec, precision, value);
  // snprintf returns the length without its terminating zero, so n characters need n + 1 places
  // here.
  if (n < 0 || n >= last - first) return {last, std::errc::value_too_large};
  return {first + n, std::errc()};
}

#endif

}  // namespace dulcora
