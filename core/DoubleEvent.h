#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "host/Field.h"
#include "host/Ref.h"

namespace dulcora {

class Component;

// A notification whose listeners receive one double, called synchronously in
// the order they subscribed.
class DoubleEvent {
 public:
  using Listener = std::function<void(double)>;

  void AddListener(Listener listener);
  // A listener that belongs to a component: it is dropped once the component
  // is destroyed, so a later raise never reaches a removed object.
  void AddListener(Component& owner, Listener listener);
  // Listeners added while raising first hear the next raise.
  void Invoke(double value);
  std::int32_t ListenerCount() const { return listeners; }

  // Shown to the driver as the number of listeners; the listeners themselves
  // are run-time state that a scene cannot set.
  void Fields(FieldVisitor& f) { f("listeners", listeners); }

 private:
  struct Entry {
    bool owned = false;
    ComponentRefBase owner;
    Listener call;
  };
  void Prune();

  std::vector<Entry> entries_;
  std::int32_t listeners = 0;
};

}  // namespace dulcora
