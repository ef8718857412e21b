#include "host/Ref.h"

#include "host/GameObject.h"

namespace dulcora {

ObjectRef::ObjectRef(GameObject* object) {
  if (object != nullptr) ptr_ = object->weak_from_this();
}

GameObject* ObjectRef::get() const {
  auto p = ptr_.lock();
  if (!p || p->destroyed()) return nullptr;
  return p.get();
}

ComponentRefBase::ComponentRefBase(Component* c) {
  if (c != nullptr) ptr_ = c->weak_from_this();
}

Component* ComponentRefBase::getBase() const {
  auto p = ptr_.lock();
  if (!p || p->destroyed()) return nullptr;
  return p.get();
}

}  // namespace dulcora
