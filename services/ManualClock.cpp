#include "services/ManualClock.h"

#include <cmath>
#include <cstdint>

namespace dulcora {

void ManualClock::Set(DateTime value) {
  now_ = value;
  carryMicros_ = 0;
}

void ManualClock::Advance(double seconds) {
  if (!std::isfinite(seconds)) return;
  const double total = seconds * 1e6 + carryMicros_;
  if (std::fabs(total) >= 0x1p62) {
    // Too far for the microsecond carry to matter; the time saturates.
    now_ = now_.AddSeconds(seconds);
    carryMicros_ = 0;
    return;
  }
  const double whole = std::floor(total);
  carryMicros_ = total - whole;
  now_ = now_.AddSeconds(whole / 1e6);
}

}  // namespace dulcora
