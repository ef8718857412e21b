/*
 * Steps an object straight toward its destination on each OnFrame call and derives its velocity
 * from the step taken, zero when it stands still.
 */
#include "host/NavAgent.h"

#include "host/GameObject.h"

namespace dulcora {

void NavAgent::SetDestination(Vec3 target) {
  destination = target;
  hasDestination = true;
}

void NavAgent::Warp(Vec3 position) {
  gameObject().SetPosition(position);
  velocity_ = {};
}

float NavAgent::remainingDistance() const {
  if (!hasDestination) return 0.0f;
  return Vec3::Distance(gameObject().position(), destination);
}

void NavAgent::OnFrame(float dt) {
  if (!hasDestination || isStopped || dt <= 0.0f) {
    velocity_ = {};
    return;
  }
  const Vec3 at = gameObject().position();
  const float left = Vec3::Distance(at, destination);
  if (left <= stoppingDistance || left == 0.0f) {
    velocity_ = {};
    return;
  }
  // Cut short so the agent halts at stoppingDistance: speed 3.5 over 0.1 s allows 0.35, but with
  // 1.2 left and a stopping distance of 1 it moves 0.2.
  const float travel = std::min(speed * dt, left - stoppingDistance);
  const Vec3 next = Vec3::MoveTowards(at, destination, travel);
  velocity_ = (next - at) * (1.0f / dt);
  gameObject().SetPosition(next);
}

}  // namespace dulcora
