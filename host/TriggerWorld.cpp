#include "host/TriggerWorld.h"

#include "host/Collider.h"

namespace dulcora {

std::vector<TriggerWorld::Entry> TriggerWorld::Step(const std::vector<Component*>& live) {
  std::vector<Collider*> colliders;
  for (Component* c : live)
    if (auto* col = dynamic_cast<Collider*>(c); col && col->live()) colliders.push_back(col);
  std::set<std::pair<std::uint64_t, std::uint64_t>> now;
  std::vector<Entry> entered;
  for (std::size_t i = 0; i < colliders.size(); ++i) {
    for (std::size_t j = i + 1; j < colliders.size(); ++j) {
      Collider* a = colliders[i];
      Collider* b = colliders[j];
      if (&a->gameObject() == &b->gameObject()) continue;
      if (!a->isTrigger && !b->isTrigger) continue;
      if (!a->Overlaps(*b)) continue;
      const std::uint64_t x = a->serial(), y = b->serial();
      const std::pair<std::uint64_t, std::uint64_t> key = x < y ? std::pair{x, y} : std::pair{y, x};
      now.insert(key);
      if (!overlapping_.contains(key)) entered.push_back({a, b});
    }
  }
  overlapping_ = std::move(now);
  return entered;
}

}  // namespace dulcora
