/*
 * Converts between one signed count of microseconds since 1970-01-01 00:00 and calendar fields,
 * and does arithmetic and ISO text on top of that. FromCivil and ToCivil go through a day number,
 * using DaysFromCivil and its inverse CivilFromDays, which share a calendar whose years start in
 * March. Divisions that may meet negative numbers go through FloorDiv, so moments before 1970
 * still split into a day and a non-negative time within it. No time zone is applied anywhere; the
 * fields are taken as they are given.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Clock.h"

namespace dulcora {

namespace {

constexpr std::int64_t kMicrosPerSecond = 1000000;
constexpr std::int64_t kMicrosPerDay = 86400 * kMicrosPerSecond;
// Days from 0001-01-01 to 1970-01-01 in the proleptic Gregorian calendar.
constexpr std::int64_t kDaysFromYearOneToEpoch = 719162;

// C++ division rounds toward zero, which would put the last moment before 1970 on day 0. Here -1
// over 12 starts as quotient 0 with a remainder and opposite signs, so the result is -1. The
// divisor must not be zero.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Days since 1970-01-01 of a civil date. The calendar repeats every 400 years
// (146097 days); counting years from March puts the leap day last, so the
// month lengths need no table. Days out of range simply run on.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, std::int64_t d) {
  // January and February count as the end of the previous March-based year; CivilFromDays adds
  // that year back.
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = FloorDiv(y, 400);
  const std::int64_t yoe = y - era * 400;                          // [0, 399]
  const std::int64_t mp = (m + 9) % 12;                            // March = 0
  // The five months from March to July total 153 days, and the pattern repeats from August. April
  // (mp 1) gives 155 / 5 = 31, and February (mp 11) gives 1685 / 5 = 337.
  const std::int64_t doy = (153 * mp + 2) / 5;                     // day of year of the 1st
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;  // [0, 146096]
  // 719468 is the number of days from 0000-03-01, where era 0 begins, to 1970-01-01. For
  // 1970-01-01 itself, era 4 gives 584388 and doe is 135080; their sum is 719468, so the result is
  // 0.
  return era * 146097 + doe - 719468 + (d - 1);
}

struct Ymd {
  std::int64_t year;
  unsigned month, day;
};

// Undoes DaysFromCivil step by step, so the offset and the month formula in the two must be
// changed together.
Ymd CivilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = FloorDiv(z, 146097);
  const std::int64_t doe = z - era * 146097;                                       // [0, 146096]
  // The corrections take out leap days before dividing by 365. On the last day of an era, 146096 /
  // 365 would give year 400; with them it is 145999 / 365, which is 399.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);                // [0, 365]
  // Finds the month whose first day is at or before doy: day 30 gives 152 / 153 = 0, still March,
  // and day 31 gives 157 / 153 = 1, April.
  const std::int64_t mp = (5 * doy + 2) / 153;                                     // [0, 11]
  const auto day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
  const auto month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

}  // namespace

DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second,
                             int micro) {
  // Months outside 1..12 carry into the year, so any field may overflow.
  const std::int64_t m0 = static_cast<std::int64_t>(month) - 1;
  // Month 14 of 2025 has m0 = 13, which carries one year and leaves February 2026; month 0 carries
  // back to December.
  const std::int64_t y = year + FloorDiv(m0, 12);
  const auto m = static_cast<unsigned>(m0 - FloorDiv(m0, 12) * 12 + 1);
  const std::int64_t days = DaysFromCivil(y, m, day);
  const std::int64_t seconds =
      static_cast<std::int64_t>(hour) * 3600 + static_cast<std::int64_t>(minute) * 60 + second;
  // The time is added without being normalised, so hour 24 lands on the next midnight and negative
  // parts reach back into the day before.
  return DateTime{days * kMicrosPerDay + seconds * kMicrosPerSecond + micro};
}

DateTime::Civil DateTime::ToCivil() const {
  // Flooring keeps inDay within 0 and one day: -1 microsecond is day -1 with 86399999999 left,
  // which reads as 1969-12-31 23:59:59.999999.
  const std::int64_t days = FloorDiv(micros, kMicrosPerDay);
  const std::int64_t inDay = micros - days * kMicrosPerDay;
  const Ymd date = CivilFromDays(days);
  const std::int64_t secs = inDay / kMicrosPerSecond;
  return Civil{static_cast<int>(date.year),
               static_cast<int>(date.month),
               static_cast<int>(date.day),
               static_cast<int>(secs / 3600),
               static_cast<int>(secs / 60 % 60),
               static_cast<int>(secs % 60),
               static_cast<int>(inDay % kMicrosPerSecond)};
}

DateTime DateTime::AddSeconds(double seconds) const {
  // NaN would pass every comparison below as false and reach llround, whose result for it is
  // unspecified.
  if (std::isnan(seconds)) return *this;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  const double delta = seconds * 1e6;
  // Saturate rather than overflow: a wild offset pins the time to an end of the range.
  if (std::fabs(delta) >= 0x1p62) {
    // A step this large may not fit in 64 bits, so the sum is formed as a double and tested
    // against both ends before rounding. Infinities saturate here too; the price is lost precision
    // in the low digits.
    const double sum = static_cast<double>(micros) + delta;
    if (sum >= 0x1p63) return DateTime{kMax};
    if (sum <= -0x1p63) return DateTime{kMin};
    return DateTime{std::llround(sum)};
  }
  const std::int64_t step = std::llround(delta);
  // The limit is compared after subtracting the step, because micros + step could itself overflow.
  if (step > 0 && micros > kMax - step) return DateTime{kMax};
  if (step < 0 && micros < kMin - step) return DateTime{kMin};
  return DateTime{micros + step};
}

// 0001-01-01 is day 0 and 1970-01-01 is day 719162. The number changes at midnight, also before
// 1970.
std::int64_t DateTime::DayNumber() const {
  return FloorDiv(micros, kMicrosPerDay) + kDaysFromYearOneToEpoch;
}

namespace {

// ISO 8601 text.

// Exactly `width` ASCII digits at `at`, moving past them.
std::optional<int> Digits(std::string_view text, std::size_t& at, std::size_t width) {
  // `at` never passes the end of the text, so the subtraction cannot wrap. On failure `at` stays
  // where it was.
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

bool Expect(std::string_view text, std::size_t& at, char c) {
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}

// FromCivil lets days and months run over, so a date is real when it comes back unchanged.
bool IsRealDate(int year, int month, int day) {
  const DateTime::Civil c = DateTime::FromCivil(year, month, day).ToCivil();
  return c.year == year && c.month == month && c.day == day;
}

void AppendPadded(std::string& out, int value, std::size_t width) {
  const std::string digits = std::to_string(value);
  if (digits.size() < width) out.append(width - digits.size(), '0');
  out += digits;
}

}  // namespace

std::optional<DateTime> DateTime::ParseIso(std::string_view text) {
  std::size_t at = 0;
  const auto year = Digits(text, at, 4);
  if (!year || !Expect(text, at, '-')) return std::nullopt;
  const auto month = Digits(text, at, 2);
  if (!month || !Expect(text, at, '-')) return std::nullopt;
  const auto day = Digits(text, at, 2);
  if (!day || *year < 1 || !IsRealDate(*year, *month, *day)) {
    return std::nullopt;
  }
  int hour = 0, minute = 0, second = 0, micro = 0;
  // The text may end after the day, the minute, the second or the fraction, and nowhere else.
  if (at < text.size()) {
    if (text[at] != 'T' && text[at] != ' ') return std::nullopt;
    ++at;
    const auto h = Digits(text, at, 2);
    if (!h || !Expect(text, at, ':')) return std::nullopt;
    const auto m = Digits(text, at, 2);
    if (!m || *h > 23 || *m > 59) return std::nullopt;
    hour = *h;
    minute = *m;
    if (at < text.size()) {
      if (!Expect(text, at, ':')) return std::nullopt;
      const auto s = Digits(text, at, 2);
      if (!s || *s > 59) return std::nullopt;
      second = *s;
      if (at < text.size()) {
        if (text[at] != '.' && text[at] != ',') return std::nullopt;
        ++at;
        // Any number of digits; those past the microsecond are dropped.
        std::size_t count = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
          if (count < 6) micro = micro * 10 + (text[at] - '0');
          ++count;
          ++at;
        }
        if (count == 0) return std::nullopt;
        // ",25" leaves 25 with a count of 2, so four multiplications make it 250000.
        for (std::size_t i = count; i < 6; ++i) micro *= 10;
      }
    }
  }
  if (at != text.size()) return std::nullopt;
  return DateTime::FromCivil(*year, *month, *day, hour, minute, second, micro);
}

std::string DateTime::FormatIso(DateTime value) {
  const DateTime::Civil c = value.ToCivil();
  std::string out;
  AppendPadded(out, c.year, 4);
  out += '-';
  AppendPadded(out, c.month, 2);
  out += '-';
  AppendPadded(out, c.day, 2);
  out += 'T';
  AppendPadded(out, c.hour, 2);
  out += ':';
  AppendPadded(out, c.minute, 2);
  out += ':';
  AppendPadded(out, c.second, 2);
  // Whole seconds carry no fraction, so their text ends at the seconds.
  if (c.micro != 0) {
    out += '.';
    AppendPadded(out, c.micro, 6);
  }
  return out;
}

}  // namespace dulcora
