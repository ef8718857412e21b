#pragma once
#include <string>

#include "host/Component.h"

namespace dulcora {

// Example: moves by a fixed velocity on every physics step and counts the
// trigger volumes it enters.
class Mover final : public Component {
  DULCORA_COMPONENT(Mover)
 public:
  void Fields(FieldVisitor& f) override {
    f("velocity", velocity);
    f("steps", steps);
    f("frames", frames);
    f("contacts", contacts);
    f("lastContact", lastContact);
    f("owner", owner);
  }
  void OnPhysicsStep(float dt) override;
  void OnFrame(float) override { ++frames; }
  void OnContact(GameObject& other) override;

  Vec3 velocity{};  // units per second
  int steps = 0;
  int frames = 0;
  int contacts = 0;
  std::string lastContact;
  ObjectRef owner;  // a reference for copies to remap when it points inside
};

}  // namespace dulcora
