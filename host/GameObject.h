#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/Component.h"
#include "host/Math.h"

namespace dulcora {

class Scene;

// A scene object: a node of the scene tree with a name, a tag, an active
// flag, a transform and its components. Only the scene creates and destroys
// objects.
class GameObject : public std::enable_shared_from_this<GameObject> {
 public:
  GameObject(Scene& scene, std::string name, std::uint64_t id);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  std::uint64_t id() const { return id_; }
  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Shows or hides the object and its subtree; runs the creation and
  // enable/disable steps of components whose activity changes.
  void SetActive(bool active);
  bool destroyed() const { return destroyed_; }
  // Kept through scene loads (set by the scene for roots only).
  bool persistent() const { return persistent_; }

  GameObject* parent() const { return parent_; }
  const std::vector<std::shared_ptr<GameObject>>& children() const { return children_; }
  GameObject* Child(std::string_view name) const;

  // Transform. World position = parent's world position + parent's world
  // scale times the local position (rotation is carried for display only).
  // The world values are kept until this object's or a parent's local
  // position or scale changes.
  Vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p);
  Vec3 localEulerAngles() const { return localEuler_; }
  void SetLocalEulerAngles(Vec3 e);
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s);
  Vec3 position() const {
    if (worldDirty_) UpdateWorld();
    return worldPosition_;
  }
  void SetPosition(Vec3 world);
  Vec3 lossyScale() const {
    if (worldDirty_) UpdateWorld();
    return worldScale_;
  }
  // Bumped at every change of this object's transform, active flag or
  // components' visible state, for the client's deltas.
  std::uint64_t version() const { return version_; }
  // The same but for the transform: what moving things leave alone, so that
  // the deltas look at their components only when this moved.
  std::uint64_t stateVersion() const { return stateVersion_; }
  void Touch() {
    ++version_;
    ++stateVersion_;
  }

  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }
  template <class T>
  T& AddComponent();
  void AddComponent(std::shared_ptr<Component> component);
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (!c->destroyed())
        if (T* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  Component* GetComponentByName(std::string_view typeName) const;
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o != nullptr; o = o->parent_)
      if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_)
      if (!c->destroyed())
        if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (const auto& child : children_) child->CollectInChildren(out, includeInactive);
  }

  Scene& scene() const { return *scene_; }
  // Asks the memory for the world transform ahead of a loop that reads it.
  void PrefetchTransform() const { __builtin_prefetch(&worldPosition_); }

 private:
  friend class Scene;
  // A dirty object's subtree is dirty as well, so marking stops at the first
  // object that already is.
  void MarkWorldDirty();
  void UpdateWorld() const;
  // The transform comes first: the physics step reads it for every collider
  // and finds it in the object's first cache lines.
  Scene* scene_;
  GameObject* parent_ = nullptr;
  mutable Vec3 worldPosition_{};
  mutable Vec3 worldScale_{1, 1, 1};
  mutable bool worldDirty_ = true;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroyed_ = false;
  bool persistent_ = false;
  Vec3 localPosition_{};
  Vec3 localScale_{1, 1, 1};
  Vec3 localEuler_{};
  std::uint64_t id_;
  std::uint64_t version_ = 0;
  std::uint64_t stateVersion_ = 0;
  std::vector<std::shared_ptr<GameObject>> children_;
  std::vector<std::shared_ptr<Component>> components_;
  std::string name_;
  std::string tag_;
};

template <class T>
T& GameObject::AddComponent() {
  auto c = std::make_shared<T>();
  T& ref = *c;
  AddComponent(std::move(c));
  return ref;
}

template <class T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInParent() const {
  return object_->GetComponentInParent<T>();
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  object_->CollectInChildren(out, includeInactive);
  return out;
}

// Shows or hides the object a handle points at, if it is still there.
void Show(const ObjectRef& object, bool shown);

}  // namespace dulcora
