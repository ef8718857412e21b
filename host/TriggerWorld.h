#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "host/Collider.h"

namespace dulcora {

// Finds pairs of volumes that began to overlap since the last physics step.
// A pair counts when at least one side is a trigger. Pairs come out in the
// order of the colliders' list (tree order): by the earlier collider, then by
// the later one.
class TriggerWorld {
 public:
  struct Entry {
    Collider* a;  // the earlier of the two in the list
    Collider* b;
  };
  // `colliders` is the scene's colliders in tree order (live or not); returns
  // the new pairs, valid until the next step.
  const std::vector<Entry>& Step(const std::vector<Collider*>& colliders);

 private:
  using Key = std::pair<std::uint64_t, std::uint64_t>;
  struct Body {
    Collider* collider;
    const GameObject* object;
    Collider::Placed placed;
    Vec3 lo, hi;  // the bounds, widened a little
    std::uint32_t index;  // place in the list
    bool trigger;
  };
  void Consider(const Body& a, const Body& b);

  // A body's bounds, kept together for the sweep.
  struct Bounds {
    Vec3 lo, hi;
    std::uint32_t body;
  };
  std::vector<Body> bodies_;
  std::vector<Bounds> sorted_;  // bodies with finite bounds, by lo on the sweep axis
  std::vector<std::uint32_t> unbounded_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> candidates_;
  std::vector<Key> overlapping_, now_;  // sorted
  std::vector<Entry> entered_;
};

}  // namespace dulcora
