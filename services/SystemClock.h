#pragma once
#include "platform/Clock.h"

namespace dulcora {

// The machine's wall clock in its local time zone.
class SystemClock final : public Clock {
 public:
  DateTime Now() const override;
};

}  // namespace dulcora
