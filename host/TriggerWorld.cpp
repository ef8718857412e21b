#include "host/TriggerWorld.h"

#include <algorithm>
#include <cmath>

#include "host/GameObject.h"

namespace dulcora {
namespace {

// How far a volume reaches from its centre. Taken as absolute values, so
// that odd sizes (negative, inverted) still bound every overlap the exact
// test can find.
Vec3 Reach(const Collider::Placed& p) {
  if (!p.box) {
    const float r = std::fabs(p.radius);
    return {r, r, r};
  }
  return {std::fabs(p.size.x * 0.5f), std::fabs(p.size.y * 0.5f), std::fabs(p.size.z * 0.5f)};
}

float Axis(Vec3 v, int axis) {
  return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

bool Finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

void TriggerWorld::Consider(const Body& a, const Body& b) {
  if (a.object == b.object) return;
  if (!a.trigger && !b.trigger) return;
  candidates_.emplace_back(std::min(a.index, b.index), std::max(a.index, b.index));
}

const std::vector<TriggerWorld::Entry>& TriggerWorld::Step(const std::vector<Collider*>& colliders) {
  bodies_.clear();
  sorted_.clear();
  unbounded_.clear();
  candidates_.clear();
  now_.clear();
  entered_.clear();
  Vec3 sum{}, sumSquares{};
  for (Collider* c : colliders) {
    if (!c->live()) continue;
    Body b{c, &c->gameObject(), c->Place(), {}, {}, static_cast<std::uint32_t>(bodies_.size()),
           c->isTrigger};
    const Vec3 at = b.placed.at;
    const Vec3 reach = Reach(b.placed);
    // The bounds only propose pairs; the exact test decides. The margin
    // covers rounding in the exact test's own arithmetic.
    auto margin = [](float x, float r) { return 1e-3f + 1e-5f * (std::fabs(x) + r); };
    const Vec3 m{margin(at.x, reach.x), margin(at.y, reach.y), margin(at.z, reach.z)};
    b.lo = at - reach - m;
    b.hi = at + reach + m;
    if (Finite(b.lo) && Finite(b.hi)) {
      sorted_.push_back({b.lo, b.hi, b.index});
      sum = sum + at;
      sumSquares = sumSquares + at.Scaled(at);
    } else {
      unbounded_.push_back(b.index);
    }
    bodies_.push_back(b);
  }

  // Sort and sweep along the axis the volumes spread most on: each body
  // meets those that start before it ends there, and whose bounds meet its
  // own on the other two axes.
  int axis = 0;
  if (!sorted_.empty()) {
    const float n = static_cast<float>(sorted_.size());
    const Vec3 mean = sum * (1.0f / n);
    const Vec3 spread = sumSquares * (1.0f / n) - mean.Scaled(mean);
    axis = spread.x >= spread.y ? (spread.x >= spread.z ? 0 : 2) : (spread.y >= spread.z ? 1 : 2);
  }
  std::sort(sorted_.begin(), sorted_.end(), [axis](const Bounds& l, const Bounds& r) {
    const float a = Axis(l.lo, axis), b = Axis(r.lo, axis);
    return a < b || (a == b && l.body < r.body);
  });
  for (std::size_t i = 0; i < sorted_.size(); ++i) {
    const Bounds& a = sorted_[i];
    const float end = Axis(a.hi, axis);
    for (std::size_t j = i + 1; j < sorted_.size(); ++j) {
      const Bounds& b = sorted_[j];
      if (Axis(b.lo, axis) > end) break;
      if (b.lo.x > a.hi.x || a.lo.x > b.hi.x || b.lo.y > a.hi.y || a.lo.y > b.hi.y ||
          b.lo.z > a.hi.z || a.lo.z > b.hi.z)
        continue;
      Consider(bodies_[a.body], bodies_[b.body]);
    }
  }
  // Volumes without finite bounds (a NaN or infinite size or position)
  // are tried against every other one.
  for (std::size_t i = 0; i < unbounded_.size(); ++i) {
    for (const Body& other : bodies_) {
      const Body& a = bodies_[unbounded_[i]];
      if (other.index == a.index) continue;
      const bool otherUnbounded =
          std::find(unbounded_.begin(), unbounded_.end(), other.index) != unbounded_.end();
      if (otherUnbounded && other.index < a.index) continue;  // that pair came already
      Consider(a, other);
    }
  }

  std::sort(candidates_.begin(), candidates_.end());
  for (const auto& [i, j] : candidates_) {
    const Body& a = bodies_[i];
    const Body& b = bodies_[j];
    if (!Collider::Overlap(a.placed, b.placed)) continue;
    const std::uint64_t x = a.collider->serial(), y = b.collider->serial();
    const Key key = x < y ? Key{x, y} : Key{y, x};
    now_.push_back(key);
    if (!std::binary_search(overlapping_.begin(), overlapping_.end(), key))
      entered_.push_back({a.collider, b.collider});
  }
  std::sort(now_.begin(), now_.end());
  overlapping_.swap(now_);
  return entered_;
}

}  // namespace dulcora
