#pragma once
#include <cstddef>
#include <memory>
#include <vector>

namespace dulcora {

class Component;
class GameObject;

// A non-owning handle to a scene object. It reads empty once the object has
// been destroyed, even before its memory is reclaimed at the end of the frame.
// The handles keep the address beside the weak pointer: a read only asks
// whether the object still exists (no count taken and given back), which is
// enough on the main thread, where the scene frees nothing during a read.
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(std::nullptr_t) {}
  ObjectRef(GameObject* object);
  GameObject* get() const;
  GameObject* operator->() const { return get(); }
  GameObject& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const ObjectRef& o) const { return get() == o.get(); }

 private:
  std::weak_ptr<GameObject> ptr_;
  GameObject* raw_ = nullptr;
};

// A non-owning handle to a component of type T; empty once its object (or the
// component) is destroyed.
class ComponentRefBase {
 public:
  ComponentRefBase() = default;
  explicit ComponentRefBase(Component* c);
  Component* getBase() const;

 protected:
  std::weak_ptr<Component> ptr_;
  Component* raw_ = nullptr;
};

template <class T>
class Ref : public ComponentRefBase {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* c) : ComponentRefBase(c) {}
  T* get() const { return static_cast<T*>(getBase()); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
};

// The component at `i` of a list of handles; nullptr past the list's end or
// once it is gone.
template <class T>
T* At(const std::vector<Ref<T>>& list, std::size_t i) {
  return i < list.size() ? list[i].get() : nullptr;
}

}  // namespace dulcora
