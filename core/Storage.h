#pragma once
#include "host/Ref.h"
#include "host/Scene.h"

namespace dulcora {

// One registry entry: the single active object of type T, found lazily and
// found again once the one it held is gone. Never owns the object.
template <class T>
class Storage {
 public:
  // The held object while it exists (even if it was deactivated since);
  // otherwise a fresh search among active objects, whose result (possibly
  // empty) is kept, so an empty entry searches again next time.
  T* GetItem(const Scene& scene) {
    if (T* item = _item.get()) return item;
    _item = scene.FindObjectOfType<T>();
    return _item.get();
  }

 private:
  Ref<T> _item;
};

}  // namespace dulcora
