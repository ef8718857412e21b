/*
 * Takes one reading of the system clock, splits it into seconds and microseconds, and passes the
 * local calendar fields to DateTime::FromCivil.
 */
#include "services/SystemClock.h"

#include <chrono>
#include <ctime>

namespace dulcora {

DateTime SystemClock::Now() const {
  const auto now = std::chrono::system_clock::now();
  const auto sinceEpoch =
      std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
  // Split into whole seconds (floored, for clocks before 1970) and the microseconds beyond.
  std::int64_t seconds = sinceEpoch / 1000000;
  std::int64_t micro = sinceEpoch % 1000000;
  // Integer division truncates toward zero, so -1 microsecond splits into 0 and -1; this turns it
  // into second -1 plus 999999.
  if (micro < 0) {
    micro += 1000000;
    --seconds;
  }
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  return DateTime::FromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                             local.tm_min, local.tm_sec, static_cast<int>(micro));
}

}  // namespace dulcora
