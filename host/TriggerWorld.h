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
    bool trigger;
  };
  void Consider(std::uint32_t a, std::uint32_t b);
  template <int kAxis>
  void Sweep();

  // A body's bounds (widened a little), x, y, z and a lane the arithmetic
  // carries along unused.
  struct Bounds {
    float lo[4], hi[4];
    std::uint32_t body;
  };
  // Bounds on the two axes across the sweep's: the near sides {lo1, -hi1,
  // lo2, -hi2} and the far ones {hi1, -lo1, hi2, -lo2}.
  struct Across {
    float near[4];
    float far[4];
  };
  void SortBounds(int axis);
  std::vector<Body> bodies_;
  std::vector<Bounds> bounds_;  // the bodies with finite bounds, in list order
  int sortedAxis_ = -1;
  // The sweep order: where a body starts on the sweep axis as an ordered
  // integer above, its place in bounds_ below; kept from step to step as the
  // next sort's start.
  std::vector<std::uint64_t> starts_;
  std::vector<float> sweepLo_, sweepHi_;  // in sweep order
  std::vector<Across> across_;
  std::vector<std::uint32_t> bodyOf_;  // the body of each place in sweep order
  std::vector<std::uint32_t> unbounded_;
  std::vector<std::uint64_t> candidates_;  // pairs of bodies, the earlier in the high half
  std::vector<Key> overlapping_, now_;     // sorted
  std::vector<Entry> entered_;
};

}  // namespace dulcora
