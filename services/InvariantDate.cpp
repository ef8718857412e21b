/*
 * Writes and reads dates by a pattern of two- and four-letter fields, with ASCII digits and fixed
 * AM/PM texts, so no culture setting plays a part. Formatting and parsing both walk the pattern
 * through the same tokenizer, so they agree on what is a field and what is literal text. Parsing
 * first collects the raw numbers, then checks ranges and agreement between fields once the whole
 * text is consumed, and builds the DateTime last. Text that does not fit gives nullopt, not a
 * partial date.
 */
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Clock.h"
#include "platform/Culture.h"

namespace dulcora {

namespace {

enum class Field { Literal, Day, Month, Year, Hour12, Hour24, Minute, Second, Designator };

// One step through the pattern. Its length is at least 1, which is what lets the loops over a
// pattern end.
struct Token {
  Field field;
  std::size_t length;  // of the pattern text it stands for
};

// The pattern letters, longest first so "yyyy" is never read as two "yy".
Token NextToken(std::string_view pattern, std::size_t at) {
  struct Letters {
    std::string_view text;
    Field field;
  };
  static constexpr Letters kLetters[] = {
      {"yyyy", Field::Year}, {"dd", Field::Day},        {"MM", Field::Month},
      {"hh", Field::Hour12}, {"HH", Field::Hour24},     {"mm", Field::Minute},
      {"ss", Field::Second}, {"tt", Field::Designator},
  };
  const std::string_view rest = pattern.substr(at);
  for (const Letters& l : kLetters) {
    if (rest.starts_with(l.text)) return {l.field, l.text.size()};
  }
  // Anything else stands for itself, one character at a time. A lone letter is literal too: "d/MM"
  // yields a literal 'd', a literal '/' and then the month.
  return {Field::Literal, 1};
}

// The width is a minimum and does not count the sign: 7 at width 2 gives "07", -7 gives "-07", and
// a longer number is written in full.
void AppendPadded(std::string& out, int value, int width) {
  if (value < 0) {
    out += '-';
    value = -value;
  }
  const std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < width) out.append(width - digits.size(), '0');
  out += digits;
}

// Exactly `width` ASCII digits, or nothing.
std::optional<int> ReadDigits(std::string_view text, std::size_t& at, std::size_t width) {
  // Callers keep `at` within the text, so this subtraction cannot wrap below zero. On failure `at`
  // stays where it was.
  if (text.size() - at < width) return std::nullopt;
  int value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    const char c = text[at + i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  at += width;
  return value;
}

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// FromCivil lets days and months run over, so a date is real when it comes back unchanged.
bool IsRealDate(int year, int month, int day) {
  // For example, 30 February 2023 comes back as 2 March, so the comparison fails.
  const DateTime::Civil c = DateTime::FromCivil(year, month, day).ToCivil();
  return c.year == year && c.month == month && c.day == day;
}

}  // namespace

std::string FormatDateInvariant(DateTime value, std::string_view pattern) {
  const DateTime::Civil c = value.ToCivil();
  std::string out;
  for (std::size_t at = 0; at < pattern.size();) {
    const Token t = NextToken(pattern, at);
    switch (t.field) {
      case Field::Literal:
        out += pattern[at];
        break;
      case Field::Day:
        AppendPadded(out, c.day, 2);
        break;
      case Field::Month:
        AppendPadded(out, c.month, 2);
        break;
      case Field::Year:
        AppendPadded(out, c.year, 4);
        break;
      case Field::Hour12:
        // Hours 0 and 12 both show as 12; hour 15 shows as 03.
        AppendPadded(out, c.hour % 12 == 0 ? 12 : c.hour % 12, 2);
        break;
      case Field::Hour24:
        AppendPadded(out, c.hour, 2);
        break;
      case Field::Minute:
        AppendPadded(out, c.minute, 2);
        break;
      case Field::Second:
        AppendPadded(out, c.second, 2);
        break;
      case Field::Designator:
        out += c.hour < 12 ? "AM" : "PM";
        break;
    }
    at += t.length;
  }
  return out;
}

std::optional<DateTime> ParseDateInvariant(std::string_view text, std::string_view pattern) {
  // Fields the pattern does not name keep these values, so a time-only pattern gives a time on 1
  // January of year 1.
  int year = 1, month = 1, day = 1, minute = 0, second = 0;
  // Optional, because the checks at the end must tell an hour that was not in the pattern from an
  // hour of 0.
  std::optional<int> hour12, hour24;
  std::optional<bool> pm;
  std::size_t in = 0;
  for (std::size_t at = 0; at < pattern.size();) {
    const Token t = NextToken(pattern, at);
    at += t.length;
    if (t.field == Field::Literal) {
      // `at` has already moved past this one-character token, hence the -1. Literals must match
      // exactly, including case and spaces.
      if (in >= text.size() || text[in] != pattern[at - 1]) return std::nullopt;
      ++in;
      continue;
    }
    if (t.field == Field::Designator) {
      // The designator is accepted in either case, so "pm" reads like "PM".
      if (text.size() - in < 2 || Upper(text[in + 1]) != 'M') return std::nullopt;
      const char c = Upper(text[in]);
      if (c != 'A' && c != 'P') return std::nullopt;
      pm = c == 'P';
      in += 2;
      continue;
    }
    // Digits are taken by fixed width, so "7" does not satisfy "dd" but "07" does. If a field
    // occurs twice, the later value wins.
    const std::optional<int> v = ReadDigits(text, in, t.field == Field::Year ? 4 : 2);
    if (!v) return std::nullopt;
    switch (t.field) {
      case Field::Day:
        day = *v;
        break;
      case Field::Month:
        month = *v;
        break;
      case Field::Year:
        year = *v;
        break;
      case Field::Hour12:
        hour12 = *v;
        break;
      case Field::Hour24:
        hour24 = *v;
        break;
      case Field::Minute:
        minute = *v;
        break;
      case Field::Second:
        second = *v;
        break;
      default:
        break;
    }
  }
  // Text left over after the pattern is a mismatch.
  if (in != text.size()) return std::nullopt;

  // Four digits can still spell year 0, and two digits can reach 99, so the ranges are checked
  // here.
  if (year < 1 || !IsRealDate(year, month, day) || minute > 59 || second > 59) {
    return std::nullopt;
  }
  int hour = 0;
  // 12 counts as 0 before the afternoon's 12 is added: 12 AM gives 0, 12 PM gives 12 and 07 PM
  // gives 19.
  if (hour12) {
    if (*hour12 < 1 || *hour12 > 12) return std::nullopt;
    // A 12-hour clock without a designator reads as the morning.
    hour = *hour12 % 12 + (pm.value_or(false) ? 12 : 0);
  }
  if (hour24) {
    if (*hour24 > 23) return std::nullopt;
    // With a 24-hour field the other hour fields only have to agree: "15" beside "AM" is refused.
    if (pm && *pm != (*hour24 >= 12)) return std::nullopt;
    if (hour12 && hour != *hour24) return std::nullopt;
    hour = *hour24;
  }
  return DateTime::FromCivil(year, month, day, hour, minute, second);
}

}  // namespace dulcora
