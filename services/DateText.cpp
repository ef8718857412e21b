/*
 * Writes dates as text and reads them back by walking a pattern from left to right, one token at a
 * time. NextToken decides what each stretch of the pattern means for both Format and Parse, so
 * writing and reading cut a pattern up the same way. Parse only gathers fields on its walk; range
 * checks, the real-date test and the joining of 12-hour, 24-hour and AM/PM parts wait until the
 * whole text is used up. ISO reading goes field by field instead, because the time, the seconds
 * and the fraction may each be absent. Text that does not fit yields no value rather than an
 * exception.
 */
#include "services/DateText.h"

#include <cstdint>

#include "platform/Culture.h"
#include "services/TextChars.h"

namespace dulcora {

namespace {

constexpr std::string_view kNarrowNoBreakSpace = "\u202F";

// Literal stands for any pattern character that no letter group claims. Hour12 and Hour24 are
// separate because Parse has to reconcile them when a pattern holds both.
enum class Field { Literal, Day, Month, Year, Hour12, Hour24, Minute, Second, Designator };

struct Token {
  Field field;
  std::size_t length;  // of the pattern text it stands for
  int width;           // digits: 1 = as few as needed (at most two when read), else exactly
};

// The pattern letters, longest first so "yyyy" is never read as two "yy".
Token NextToken(std::string_view pattern, std::size_t at, DateText::Style style) {
  // The first match wins, so the table order matters: with "d" ahead of "dd", a culture pattern's
  // "dd" would come back as two one-digit days.
  struct Letters {
    std::string_view text;
    Field field;
    int width;
    bool cultureOnly;
  };
  static constexpr Letters kLetters[] = {
      {"yyyy", Field::Year, 4, false}, {"dd", Field::Day, 2, false},
      {"d", Field::Day, 1, true},      {"MM", Field::Month, 2, false},
      {"M", Field::Month, 1, true},    {"hh", Field::Hour12, 2, false},
      {"h", Field::Hour12, 1, true},   {"HH", Field::Hour24, 2, false},
      {"H", Field::Hour24, 1, true},   {"mm", Field::Minute, 2, false},
      {"ss", Field::Second, 2, false}, {"tt", Field::Designator, 2, false},
  };
  const std::string_view rest = pattern.substr(at);
  for (const Letters& l : kLetters) {
    // In the Invariant style a lone d, M, h or H is passed over here and ends up as a literal.
    if (l.cultureOnly && style != DateText::Style::Culture) continue;
    if (rest.starts_with(l.text)) return {l.field, l.text.size(), l.width};
  }
  // A literal is one byte long, so a multi-byte UTF-8 character in a pattern passes through as
  // several literals in a row.
  return {Field::Literal, 1, 0};
}

// The width is a minimum and does not count the sign: 7 at width 2 gives "07", -5 at width 4 gives
// "-0005", and 12345 at width 4 is written whole.
void AppendPadded(std::string& out, int value, int width) {
  if (value < 0) {
    out += '-';
    value = -value;
  }
  const std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < width) out.append(width - digits.size(), '0');
  out += digits;
}

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Between min and max ASCII digits at `at`, moving past them.
std::optional<int> ReadDigits(std::string_view text, std::size_t& at, std::size_t min,
                              std::size_t max) {
  // `at` moves only on success. With limits 1 and 2, "7/4" yields 7 and stops at the slash; with 2
  // and 2 it fails. Callers ask for at most four digits, so the value cannot overflow an int.
  int value = 0;
  std::size_t n = 0;
  while (n < max && at + n < text.size() && IsAsciiDigit(text[at + n])) {
    value = value * 10 + (text[at + n] - '0');
    ++n;
  }
  if (n < min) return std::nullopt;
  at += n;
  return value;
}

bool Expect(std::string_view text, std::size_t& at, char c) {
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}

// How much of the text at `at` a blank of the pattern takes.
std::size_t MatchBlank(std::string_view text, std::size_t at) {
  // The result counts bytes, not characters, since a no-break space takes several bytes in UTF-8.
  // Zero means there is no blank here.
  const std::string_view rest = text.substr(at);
  if (rest.starts_with(' ')) return 1;
  if (rest.starts_with(kNoBreakSpace)) return kNoBreakSpace.size();
  if (rest.starts_with(kNarrowNoBreakSpace)) return kNarrowNoBreakSpace.size();
  return 0;
}

// FromCivil lets days and months run over, so a date is real when it comes back unchanged.
bool IsRealDate(int year, int month, int day) {
  // 2026-02-30 comes back as 2 March and month 0 as December of the year before, so both fail the
  // comparison.
  const DateTime::Civil c = DateTime::FromCivil(year, month, day).ToCivil();
  return c.year == year && c.month == month && c.day == day;
}

}  // namespace

std::string DateText::Format(DateTime value, std::string_view pattern, Style style) {
  const DateTime::Civil c = value.ToCivil();
  std::string out;
  for (std::size_t at = 0; at < pattern.size();) {
    const Token t = NextToken(pattern, at, style);
    switch (t.field) {
      case Field::Literal:
        out += pattern[at];
        break;
      case Field::Day:
        AppendPadded(out, c.day, t.width);
        break;
      case Field::Month:
        AppendPadded(out, c.month, t.width);
        break;
      case Field::Year:
        AppendPadded(out, c.year, t.width);
        break;
      case Field::Hour12:
        // Hours 0 and 12 both show as 12, and 13 shows as 1; only the designator tells the two
        // halves of the day apart.
        AppendPadded(out, c.hour % 12 == 0 ? 12 : c.hour % 12, t.width);
        break;
      case Field::Hour24:
        AppendPadded(out, c.hour, t.width);
        break;
      case Field::Minute:
        AppendPadded(out, c.minute, t.width);
        break;
      case Field::Second:
        AppendPadded(out, c.second, t.width);
        break;
      case Field::Designator:
        out += c.hour < 12 ? "AM" : "PM";
        break;
    }
    at += t.length;
  }
  return out;
}

std::optional<DateTime> DateText::Parse(std::string_view text, std::string_view pattern,
                                        Style style) {
  const bool lenient = style == Style::Culture;
  // Fields the pattern leaves out keep these values, so a time-only pattern gives a time on
  // 0001-01-01. A pattern without a year is checked against year 1, which has no 29 February.
  int year = 1, month = 1, day = 1, minute = 0, second = 0;
  std::optional<int> hour12, hour24;
  std::optional<bool> pm;
  std::size_t in = 0;
  for (std::size_t at = 0; at < pattern.size();) {
    const Token t = NextToken(pattern, at, style);
    at += t.length;
    if (t.field == Field::Literal) {
      // `at` has already moved past the token, and a literal is one byte long, so the character is
      // the one just behind it.
      const char p = pattern[at - 1];
      if (lenient && p == ' ') {
        const std::size_t n = MatchBlank(text, in);
        if (n == 0) return std::nullopt;
        in += n;
      } else if (!Expect(text, in, p)) {
        return std::nullopt;
      }
      continue;
    }
    if (t.field == Field::Designator) {
      // `in` only ever moves over bytes that were matched, so it cannot pass the end of the text
      // and this unsigned subtraction cannot wrap.
      if (text.size() - in < 2 || Upper(text[in + 1]) != 'M') return std::nullopt;
      const char c = Upper(text[in]);
      if (c != 'A' && c != 'P') return std::nullopt;
      pm = c == 'P';
      in += 2;
      continue;
    }
    // The cultures' texts are read as their runtime reads them: one or two
    // digits for any number but the year.
    const std::size_t width = t.field == Field::Year ? 4 : 2;
    // With "M/d/yyyy" in the Culture style, "1/2/2026" is accepted, while "1/2/26" fails because a
    // year takes exactly four digits in both styles.
    const std::optional<int> v =
        ReadDigits(text, in, lenient && t.field != Field::Year ? 1 : width, width);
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
  // Text left over after the pattern ends is a mismatch, not something to ignore.
  if (in != text.size()) return std::nullopt;

  if (year < 1 || !IsRealDate(year, month, day) || minute > 59 || second > 59) {
    return std::nullopt;
  }
  int hour = 0;
  // The remainder turns 12 into 0 before the afternoon is added: 12 AM becomes 0, 12 PM becomes 12
  // and 3 PM becomes 15.
  if (hour12) {
    if (*hour12 < 1 || *hour12 > 12) return std::nullopt;
    // A 12-hour clock without a designator reads as the morning.
    hour = *hour12 % 12 + (pm.value_or(false) ? 12 : 0);
  }
  // The 24-hour field decides the hour, but any other hour information must agree with it: 15 with
  // AM is refused, and so is 15 beside a 12-hour 3 that has no designator, since that 3 was read
  // as the morning.
  if (hour24) {
    if (*hour24 > 23) return std::nullopt;
    if (pm && *pm != (*hour24 >= 12)) return std::nullopt;
    if (hour12 && hour != *hour24) return std::nullopt;
    hour = *hour24;
  }
  return DateTime::FromCivil(year, month, day, hour, minute, second);
}

std::string FormatDateInvariant(DateTime value, std::string_view pattern) {
  return DateText::Format(value, pattern, DateText::Style::Invariant);
}

std::optional<DateTime> ParseDateInvariant(std::string_view text, std::string_view pattern) {
  return DateText::Parse(text, pattern, DateText::Style::Invariant);
}

std::optional<DateTime> DateTime::ParseIso(std::string_view text) {
  std::size_t at = 0;
  const auto year = ReadDigits(text, at, 4, 4);
  if (!year || !Expect(text, at, '-')) return std::nullopt;
  const auto month = ReadDigits(text, at, 2, 2);
  if (!month || !Expect(text, at, '-')) return std::nullopt;
  const auto day = ReadDigits(text, at, 2, 2);
  if (!day || *year < 1 || !IsRealDate(*year, *month, *day)) return std::nullopt;
  int hour = 0, minute = 0, second = 0, micro = 0;
  // A date alone means midnight. Once a separator follows, hours and minutes are required and
  // seconds stay optional; a zone suffix such as "Z" is refused because nothing below consumes it.
  if (at < text.size()) {
    if (text[at] != 'T' && text[at] != ' ') return std::nullopt;
    ++at;
    const auto h = ReadDigits(text, at, 2, 2);
    if (!h || !Expect(text, at, ':')) return std::nullopt;
    const auto m = ReadDigits(text, at, 2, 2);
    if (!m || *h > 23 || *m > 59) return std::nullopt;
    hour = *h;
    minute = *m;
    if (at < text.size()) {
      if (!Expect(text, at, ':')) return std::nullopt;
      const auto s = ReadDigits(text, at, 2, 2);
      if (!s || *s > 59) return std::nullopt;
      second = *s;
      if (at < text.size()) {
        if (text[at] != '.' && text[at] != ',') return std::nullopt;
        ++at;
        // Any number of digits; those past the microsecond are dropped.
        std::size_t count = 0;
        while (at < text.size() && IsAsciiDigit(text[at])) {
          if (count < 6) micro = micro * 10 + (text[at] - '0');
          ++count;
          ++at;
        }
        if (count == 0) return std::nullopt;
        // Scales a short fraction up to microseconds: ".5" leaves 5 with a count of 1, and five
        // multiplications make it 500000. With six or more digits the loop does not run.
        for (std::size_t i = count; i < 6; ++i) micro *= 10;
      }
    }
  }
  if (at != text.size()) return std::nullopt;
  return DateTime::FromCivil(*year, *month, *day, hour, minute, second, micro);
}

std::string DateTime::FormatIso(DateTime value) {
  std::string out = DateText::Format(value, "yyyy-MM-ddTHH:mm:ss", DateText::Style::Invariant);
  const int micro = value.ToCivil().micro;
  // The fraction appears only when it is not zero, and then with all six digits: 5 microseconds
  // must become ".000005", because ".5" would read back as half a second.
  if (micro != 0) {
    out += '.';
    AppendPadded(out, micro, 6);
  }
  return out;
}

}  // namespace dulcora
