#pragma once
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

 private:
  DateTime now_;
  double carryMicros_ = 0;  // in [0, 1)
};

}  // namespace dulcora
