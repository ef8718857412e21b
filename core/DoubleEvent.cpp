/*
 * Keeps listeners in subscription order and passes each the raised double. Adding and raising both
 * prune entries whose owner is gone first, which also refreshes the listener count.
 */
#include "core/DoubleEvent.h"

#include <utility>

#include "host/Component.h"

namespace dulcora {

void DoubleEvent::AddListener(Listener listener) {
  Prune();
  entries_.push_back(Entry{false, ComponentRefBase(), std::move(listener)});
  listeners = static_cast<std::int32_t>(entries_.size());
}

void DoubleEvent::AddListener(Component& owner, Listener listener) {
  Prune();
  entries_.push_back(Entry{true, ComponentRefBase(&owner), std::move(listener)});
  listeners = static_cast<std::int32_t>(entries_.size());
}

void DoubleEvent::Invoke(double value) {
  Prune();
  // Looping over a copy keeps the iteration valid when a listener subscribes or raises again,
  // since both change entries_.
  const std::vector<Entry> snapshot = entries_;
  for (const Entry& e : snapshot) {
    // An earlier listener may have removed this one's owner.
    if (e.owned && e.owner.getBase() == nullptr) continue;
    if (e.call) e.call(value);
  }
}

void DoubleEvent::Prune() {
  // Entries added without an owner are never pruned.
  std::erase_if(entries_, [](const Entry& e) { return e.owned && e.owner.getBase() == nullptr; });
  listeners = static_cast<std::int32_t>(entries_.size());
}

}  // namespace dulcora
