#pragma once
#include <string>

#include "host/Component.h"

namespace dulcora {

struct ScheduledNotification;

// The return reminder: every scene start schedules one local notification,
// 3 hours ahead on the very first run and 23 hours ahead on every later one,
// on the game's own channel. Notifications that arrive while the game runs
// are written to the log.
class PushNatification final : public Component {
  DULCORA_COMPONENT(PushNatification)
 public:
  static constexpr const char* kChannelId = "1001";

  void Fields(FieldVisitor& f) override { f("_pushTime", _pushTime); }
  void OnSceneStart() override;

  // The log entry for a notification received while the game runs.
  static std::string ReceivedEntry(const ScheduledNotification& received);

  float _pushTime = 0;
};

}  // namespace dulcora
