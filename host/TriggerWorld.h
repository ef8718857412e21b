#pragma once
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace dulcora {

class Collider;
class Component;

// Finds pairs of volumes that began to overlap since the last physics step.
// A pair counts when at least one side is a trigger.
class TriggerWorld {
 public:
  struct Entry {
    Collider* a;
    Collider* b;
  };
  // `live` is the host's list of live components; returns the new pairs.
  std::vector<Entry> Step(const std::vector<Component*>& live);

 private:
  std::set<std::pair<std::uint64_t, std::uint64_t>> overlapping_;
};

}  // namespace dulcora
