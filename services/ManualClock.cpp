#include "services/ManualClock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace dulcora {

DateTime ManualClock::Earliest() {
  return DateTime::FromCivil(1, 1, 1);
}

DateTime ManualClock::Latest() {
  return DateTime::FromCivil(9999, 12, 31, 23, 59, 59, 999999);
}

void ManualClock::Set(DateTime value) {
  now_ = std::clamp(value, Earliest(), Latest());
  carryMicros_ = 0;
}

void ManualClock::Advance(double seconds) {
  if (!std::isfinite(seconds)) return;
  const double total = seconds * 1e6 + carryMicros_;
  if (std::fabs(total) >= 0x1p62) {
    // Too far for the microsecond carry to matter; the time saturates.
    Set(now_.AddSeconds(seconds));
    return;
  }
  const double whole = std::floor(total);
  const double carry = total - whole;
  Set(now_.AddSeconds(whole / 1e6));
  carryMicros_ = carry;
}

}  // namespace dulcora
