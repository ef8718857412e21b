/*
 * Connects a component to its owning object and, through it, to the scene, host and app, and keeps
 * the cached state the host loops read. An enable change recomputes the live flag before callbacks
 * run, while the virtual runs test that flag and the started flag again at each component.
 */
#include "host/Component.h"

#include "host/Collider.h"
#include "host/GameObject.h"
#include "host/Host.h"
#include "host/Scene.h"

namespace dulcora {

Component::~Component() = default;

void Component::RunFramesVirtually(Component* const* run, std::size_t count, float dt) {
  for (std::size_t i = 0; i < count; ++i)
    if (run[i]->live() && run[i]->started()) run[i]->OnFrame(dt);
}

void Component::RunPhysicsVirtually(Component* const* run, std::size_t count, float dt) {
  for (std::size_t i = 0; i < count; ++i)
    if (run[i]->live() && run[i]->started()) run[i]->OnPhysicsStep(dt);
}

Scene& Component::scene() const {
  return object_->scene();
}
Host& Component::host() const {
  return object_->scene().host();
}
AppContext& Component::app() const {
  return host().app();
}

void Component::RefreshLive() {
  live_ = enabled_ && !destroyed_ && object_ != nullptr && object_->activeInHierarchy();
}

// The two run pointers serve only as yes/no answers here: a type overriding just OnFrame gets
// kOnFrameList alone.
void Component::ReadListKinds() {
  const HostRuns runs = HostCallbackRuns();
  lists_ = static_cast<std::uint8_t>((runs.frame != nullptr ? kOnFrameList : 0) |
                                     (runs.physics != nullptr ? kOnPhysicsList : 0) |
                                     (TypeName() == Collider::kTypeName ? kCollider : 0));
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  // Read before RefreshLive overwrites it, so the callbacks below fire on a real transition only.
  // Before creation, or under an inactive object, just the flag and versions change.
  const bool wasLive = live();
  enabled_ = enabled;
  RefreshLive();
  object_->Touch();
  if (!object_->activeInHierarchy() || !created_) return;
  if (wasLive && !enabled) {
    OnDisabled();
    StopAllRoutines();
  } else if (!wasLive && enabled) {
    OnEnabled();
    scene().OnComponentAdded(*object_, *this);
  }
}

void Component::StartRoutine(Routine routine) {
  host().routines().Start(*this, std::move(routine), host().time());
}

void Component::StopAllRoutines() {
  host().routines().StopAll(*this);
}

}  // namespace dulcora
