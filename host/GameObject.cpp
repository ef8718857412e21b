/*
 * Implements the scene object's transform, active flag and component list. Transform setters
 * return early on an equal value, and otherwise raise the version; position and scale changes also
 * mark the subtree's cached world values dirty, to be recomputed on the next read. Activation and
 * new components are passed on to the scene.
 */
#include "host/GameObject.h"

#include "host/Scene.h"

namespace dulcora {

GameObject::GameObject(Scene& scene, std::string name, std::uint64_t id)
    : scene_(&scene), id_(id), name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active || destroyed_) return;
  activeSelf_ = active;
  Touch();
  scene_->OnActiveChanged(*this);
}

GameObject* GameObject::Child(std::string_view name) const {
  for (const auto& c : children_)
    if (!c->destroyed_ && c->name_ == name) return c.get();
  return nullptr;
}

void GameObject::SetLocalPosition(Vec3 p) {
  if (localPosition_ == p) return;
  localPosition_ = p;
  ++version_;
  MarkWorldDirty();
}

void GameObject::SetLocalEulerAngles(Vec3 e) {
  if (localEuler_ == e) return;
  localEuler_ = e;
  // No dirty marking: rotation takes no part in the world position or scale.
  ++version_;
}

void GameObject::SetLocalScale(Vec3 s) {
  if (localScale_ == s) return;
  localScale_ = s;
  ++version_;
  MarkWorldDirty();
}

void GameObject::MarkWorldDirty() {
  if (worldDirty_) return;
  worldDirty_ = true;
  for (const auto& c : children_) c->MarkWorldDirty();
}

void GameObject::UpdateWorld() const {
  if (parent_ == nullptr) {
    worldPosition_ = localPosition_;
    worldScale_ = localScale_;
  } else {
    // The parent must be current first. With the parent at x = 10 and scale 2, a local x of 3
    // gives 16.
    if (parent_->worldDirty_) parent_->UpdateWorld();
    worldPosition_ = parent_->worldPosition_ + parent_->worldScale_.Scaled(localPosition_);
    worldScale_ = parent_->worldScale_.Scaled(localScale_);
  }
  worldDirty_ = false;
}

void GameObject::SetPosition(Vec3 world) {
  if (parent_ == nullptr) {
    SetLocalPosition(world);
    return;
  }
  const Vec3 origin = parent_->position();
  const Vec3 s = parent_->lossyScale();
  const Vec3 d = world - origin;
  // Undoes UpdateWorld: (16 - 10) / 2 = 3. An axis with zero parent scale gets local 0 instead of
  // a division by zero.
  SetLocalPosition(
      {s.x != 0 ? d.x / s.x : 0.0f, s.y != 0 ? d.y / s.y : 0.0f, s.z != 0 ? d.z / s.z : 0.0f});
}

void GameObject::AddComponent(std::shared_ptr<Component> component) {
  // The owner is set first because RefreshLive reads it, and the flags are ready before the scene
  // is told.
  component->object_ = this;
  component->serial_ = scene_->NextSerial();
  component->RefreshLive();
  component->ReadListKinds();
  components_.push_back(component);
  Touch();
  scene_->OnComponentAdded(*this, *component);
}

Component* GameObject::GetComponentByName(std::string_view typeName) const {
  for (const auto& c : components_)
    if (!c->destroyed() && c->TypeName() == typeName) return c.get();
  return nullptr;
}

void Show(const ObjectRef& object, bool shown) {
  if (GameObject* o = object.get()) o->SetActive(shown);
}

}  // namespace dulcora
