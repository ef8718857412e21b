/*
 * Keeps a time that changes only through Set and Advance, and converts date-times to and from ISO
 * text. Every change passes through Set, which holds the time within the years 1 to 9999. Advance
 * keeps the part below a microsecond in carryMicros_ for the next call. ParseIso reads left to
 * right with one shared position and gives nothing at the first mismatch.
 */
#include "host/ManualClock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace dulcora {

namespace {

// Exactly `width` ASCII digits at `at`, moving past them.
std::optional<int> Digits(std::string_view text, std::size_t& at, std::size_t width) {
  // Needs at <= text.size(), or the unsigned subtraction wraps round. On failure the position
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

bool Expect(std::string_view text, std::size_t& at, char c) {
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}

// FromCivil lets days and months run over, so a date is real when it comes back unchanged.
bool IsRealDate(int year, int month, int day) {
  // 30 February 2023 would come back as 2 March and so is refused.
  const DateTime::Civil c = DateTime::FromCivil(year, month, day).ToCivil();
  return c.year == year && c.month == month && c.day == day;
}

void AppendPadded(std::string& out, int value, std::size_t width) {
  const std::string digits = std::to_string(value);
  if (digits.size() < width) out.append(width - digits.size(), '0');
  out += digits;
}

}  // namespace

DateTime ManualClock::Earliest() {
  return DateTime::FromCivil(1, 1, 1);
}

DateTime ManualClock::Latest() {
  return DateTime::FromCivil(9999, 12, 31, 23, 59, 59, 999999);
}

void ManualClock::Set(DateTime value) {
  now_ = std::clamp(value, Earliest(), Latest());
  // A time set outright is exact, so no fraction of earlier steps may leak into it.
  carryMicros_ = 0;
}

void ManualClock::Advance(double seconds) {
  if (!std::isfinite(seconds)) return;
  const double total = seconds * 1e6 + carryMicros_;
  // 2^62 microseconds is about 146,000 years, far more than the clock's whole range.
  if (std::fabs(total) >= 0x1p62) {
    // Too far for the microsecond carry to matter; the time saturates.
    Set(now_.AddSeconds(seconds));
    return;
  }
  // Rounding down keeps the carry in [0, 1) when moving back too: -0.25 becomes a whole of -1 and
  // a carry of 0.75. Three steps of 0.4 move the clock by 1 microsecond and leave 0.2.
  const double whole = std::floor(total);
  const double carry = total - whole;
  Set(now_.AddSeconds(whole / 1e6));
  // Must follow Set, which clears the carry.
  carryMicros_ = carry;
}

std::optional<DateTime> ManualClock::ParseIso(std::string_view text) {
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
  if (at < text.size()) {
    if (text[at] != 'T' && text[at] != ' ') return std::nullopt;
    ++at;
    const auto h = Digits(text, at, 2);
    if (!h || !Expect(text, at, ':')) return std::nullopt;
    const auto m = Digits(text, at, 2);
    // Hour 24 is refused, as is second 60 further down.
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
        // Scales a short fraction up to microseconds: ".5" reads as 5 and becomes 500000.
        for (std::size_t i = count; i < 6; ++i) micro *= 10;
      }
    }
  }
  // Leftover text, such as a zone letter after the fraction, refuses the whole input.
  if (at != text.size()) return std::nullopt;
  return DateTime::FromCivil(*year, *month, *day, hour, minute, second, micro);
}

std::string ManualClock::FormatIso(DateTime value) {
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
  // The fraction is padded to six digits, as 500 microseconds must read ".000500" to parse back
  // unchanged.
  if (c.micro != 0) {
    out += '.';
    AppendPadded(out, c.micro, 6);
  }
  return out;
}

}  // namespace dulcora
