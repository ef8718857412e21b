#pragma once
#include "host/Component.h"

namespace dulcora {

// A navigation agent: walks straight toward its destination at its speed,
// once per frame, and reports its velocity.
class NavAgent final : public Component {
  DULCORA_COMPONENT(NavAgent)
 public:
  void Fields(FieldVisitor& f) override {
    f("speed", speed);
    f("stoppingDistance", stoppingDistance);
    f("destination", destination);
    f("hasDestination", hasDestination);
    f("isStopped", isStopped);
  }
  void OnFrame(float dt) override;
  void SetDestination(Vec3 target);
  void Warp(Vec3 position);
  Vec3 velocity() const { return velocity_; }
  float remainingDistance() const;

  float speed = 3.5f;
  float stoppingDistance = 0.0f;
  Vec3 destination{};
  bool hasDestination = false;
  bool isStopped = false;

 private:
  Vec3 velocity_{};
};

}  // namespace dulcora
