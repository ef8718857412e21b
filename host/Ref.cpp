/*
 * Builds weak handles and reads them back as null once the target is marked destroyed or freed.
 */
#include "host/Ref.h"

#include "host/GameObject.h"

namespace dulcora {

ObjectRef::ObjectRef(GameObject* object) {
  if (object != nullptr) {
    ptr_ = object->weak_from_this();
    raw_ = object;
  }
}

GameObject* ObjectRef::get() const {
  // Expiry is tested before destroyed(), which would otherwise read freed memory.
  if (raw_ == nullptr || ptr_.expired() || raw_->destroyed()) return nullptr;
  return raw_;
}

ComponentRefBase::ComponentRefBase(Component* c) {
  if (c != nullptr) {
    ptr_ = c->weak_from_this();
    raw_ = c;
  }
}

Component* ComponentRefBase::getBase() const {
  if (raw_ == nullptr || ptr_.expired() || raw_->destroyed()) return nullptr;
  return raw_;
}

}  // namespace dulcora
