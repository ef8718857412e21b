#pragma once
#include <chrono>

namespace dulcora {

// A token bucket: `perSecond` messages on average, bursts of up to `burst`.
class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  RateLimiter(double perSecond, double burst);
  // Whether one more message may pass at `now` (then it is counted).
  bool Allow(Clock::time_point now);

 private:
  double perSecond_;
  double burst_;
  double tokens_;
  Clock::time_point last_{};
  bool started_ = false;
};

}  // namespace dulcora
