/*
 * Meters messages with a token bucket that starts full and refills only when Allow() is called.
 */
#include "app/RateLimiter.h"

#include <algorithm>

namespace dulcora {

RateLimiter::RateLimiter(double perSecond, double burst)
    : perSecond_(perSecond), burst_(burst), tokens_(burst) {}

bool RateLimiter::Allow(Clock::time_point now) {
  if (started_) {
    const double seconds = std::chrono::duration<double>(now - last_).count();
    // At 60 per second, half a second adds 30 tokens, capped at burst_.
    tokens_ = std::min(burst_, tokens_ + std::max(0.0, seconds) * perSecond_);
  }
  started_ = true;
  last_ = now;
  if (tokens_ < 1.0) return false;
  tokens_ -= 1.0;
  return true;
}

}  // namespace dulcora
