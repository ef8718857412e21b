#pragma once
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dulcora {

// A local date and time without zone, to the microsecond.
struct DateTime {
  std::int64_t micros = 0;  // since 1970-01-01 00:00:00 local

  static DateTime FromCivil(int year, int month, int day, int hour = 0, int minute = 0,
                            int second = 0, int micro = 0);
  struct Civil {
    int year, month, day, hour, minute, second, micro;
  };
  Civil ToCivil() const;
  DateTime AddSeconds(double seconds) const;
  double SecondsSince(DateTime earlier) const {
    return static_cast<double>(micros - earlier.micros) / 1e6;
  }
  // Whole days since 0001-01-01, the calendar day number of the date part.
  std::int64_t DayNumber() const;

  // ISO 8601 local date-time without zone: "2026-12-23T06:10:39", with an
  // optional fraction of the second and a blank allowed instead of the "T";
  // the seconds and the whole time part may be left out.
  static std::optional<DateTime> ParseIso(std::string_view text);
  // "2026-12-23T06:10:39", with ".ffffff" when the microseconds are not zero.
  static std::string FormatIso(DateTime value);
  auto operator<=>(const DateTime&) const = default;
};

// The local clock. The game reads it; the host or a test may move a set-able one.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime Now() const = 0;
};

}  // namespace dulcora
