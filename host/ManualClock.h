#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/Clock.h"

namespace dulcora {

// A clock that only moves when told: for scripted runs and tests.
class ManualClock final : public Clock {
 public:
  // The clock keeps to the years 1 to 9999: the dates the game saves are
  // texts with four-digit years, and a later start must read them back.
  static DateTime Earliest();
  static DateTime Latest();

  explicit ManualClock(DateTime start) { Set(start); }

  DateTime Now() const override { return now_; }
  // Both stop at Earliest() and Latest().
  void Set(DateTime value);
  // Moves on by that many seconds (negative moves back). Fractions of a
  // microsecond are carried, so many small steps add up without drift.
  void Advance(double seconds);

  // ISO 8601 local date-time without zone: "2026-12-23T06:10:39", with an
  // optional fraction of the second and a blank allowed instead of the "T";
  // the seconds and the whole time part may be left out.
  static std::optional<DateTime> ParseIso(std::string_view text);
  // "2026-12-23T06:10:39", with ".ffffff" when the microseconds are not zero.
  static std::string FormatIso(DateTime value);

 private:
  DateTime now_;
  double carryMicros_ = 0;  // in [0, 1)
};

}  // namespace dulcora
