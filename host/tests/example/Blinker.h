#pragma once
#include "host/Component.h"

namespace dulcora {

// Example: a timed sequence that shows and hides its target every interval.
class Blinker final : public Component {
  DULCORA_COMPONENT(Blinker)
 public:
  void Fields(FieldVisitor& f) override {
    f("target", target);
    f("interval", interval);
    f("blinks", blinks);
  }
  void OnSceneStart() override { StartRoutine(Blink()); }

  ObjectRef target;
  float interval = 1.0f;
  int blinks = 0;

 private:
  Routine Blink();
};

}  // namespace dulcora
