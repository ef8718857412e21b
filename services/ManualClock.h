#pragma once
#include "platform/Clock.h"

namespace dulcora {

// A clock that only moves when told: for scripted runs and tests.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(DateTime start) : now_(start) {}

  DateTime Now() const override { return now_; }
  void Set(DateTime value);
  // Moves on by that many seconds (negative moves back). Fractions of a
  // microsecond are carried, so many small steps add up without drift.
  void Advance(double seconds);

 private:
  DateTime now_;
  double carryMicros_ = 0;  // in [0, 1)
};

}  // namespace dulcora
