#include "host/TriggerWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "host/BitCast.h"
#include "host/GameObject.h"

namespace dulcora {
namespace {

// Four floats worked on at once (x, y, z and a spare lane): the bounds of
// every collider are made at every step.
using F4 = float __attribute__((vector_size(16)));
using I4 = std::int32_t __attribute__((vector_size(16)));

F4 Abs(F4 v) {
  return BitCast<F4>(BitCast<I4>(v) & I4{0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff});
}

// How far a volume reaches from its centre. Taken as absolute values, so
// that odd sizes (negative, inverted) still bound every overlap the exact
// test can find.
F4 Reach(const Collider::Placed& p) {
  if (!p.box) {
    const float r = std::fabs(p.radius);
    return F4{r, r, r, 0.0f};
  }
  return Abs(F4{p.size.x, p.size.y, p.size.z, 0.0f} * 0.5f);
}

// x - x is 0 for a finite x and NaN for an infinite or NaN one.
bool Finite(F4 lo, F4 hi) {
  const F4 d = (lo - lo) + (hi - hi);
  return std::isfinite(d[0] + d[1] + d[2]);
}

// Orders floats as unsigned integers do (finite values only; -0 counts as 0).
std::uint32_t Ordered(float f) {
  const auto u = BitCast<std::uint32_t>(f + 0.0f);
  return (u & 0x80000000u) != 0 ? ~u : u | 0x80000000u;
}

// Whether every lane of near is at most the same lane of far (far held in a
// register through a body's inner loop).
#if defined(__SSE__)
using Far = __m128;
Far LoadFar(const float (&far)[4]) {
  return _mm_loadu_ps(far);
}
bool Meet(const float (&near)[4], Far far) {
  return _mm_movemask_ps(_mm_cmple_ps(_mm_loadu_ps(near), far)) == 0xF;
}
#else
struct Far {
  float lane[4];
};
Far LoadFar(const float (&far)[4]) {
  return {{far[0], far[1], far[2], far[3]}};
}
bool Meet(const float (&near)[4], const Far& far) {
  return (near[0] <= far.lane[0]) & (near[1] <= far.lane[1]) & (near[2] <= far.lane[2]) &
         (near[3] <= far.lane[3]);
}
#endif

}  // namespace

inline void TriggerWorld::Consider(std::uint32_t a, std::uint32_t b) {
  const Body& x = bodies_[a];
  const Body& y = bodies_[b];
  if (x.object == y.object) return;
  if (!x.trigger && !y.trigger) return;
  // The earlier body in the high half: sorted as numbers, by the earlier
  // then the later.
  candidates_.push_back(static_cast<std::uint64_t>(std::min(a, b)) << 32 | std::max(a, b));
}

template <int kAxis>
void TriggerWorld::Sweep() {
  // The bounds in sweep order, the sweep axis apart from the other two.
  constexpr int kFirst = kAxis == 0 ? 1 : 0;
  constexpr int kSecond = kAxis == 2 ? 1 : 2;
  const std::size_t n = starts_.size();
  // One start past the end that no bounds reach: the sweep's inner loop
  // stops there without counting.
  sweepLo_.resize(n + 1);
  sweepLo_[n] = std::numeric_limits<float>::infinity();
  sweepHi_.resize(n);
  across_.resize(n);
  bodyOf_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Bounds& b = bounds_[static_cast<std::uint32_t>(starts_[i])];
    sweepLo_[i] = b.lo[kAxis];
    sweepHi_[i] = b.hi[kAxis];
    // Bounds that meet on an axis: b.lo <= a.hi and a.lo <= b.hi, that is
    // b.lo <= a.hi and -b.hi <= -a.lo (negation is exact). With the near
    // and far sides kept so, one four-wide comparison tests both axes.
    const float lo1 = b.lo[kFirst], hi1 = b.hi[kFirst];
    const float lo2 = b.lo[kSecond], hi2 = b.hi[kSecond];
    across_[i] = {{lo1, -hi1, lo2, -hi2}, {hi1, -lo1, hi2, -lo2}};
    bodyOf_[i] = b.body;
  }
  // Each body meets those that start before it ends on the sweep axis (they
  // start after it, so they reach it there), and whose bounds meet its own
  // on the other two axes.
  const float* starts = sweepLo_.data();
  const float* ends = sweepHi_.data();
  const Across* across = across_.data();
  const std::uint32_t* bodyOf = bodyOf_.data();
  for (std::size_t i = 0; i < n; ++i) {
    const float end = ends[i];
    const Far far = LoadFar(across[i].far);
    for (std::size_t j = i + 1; starts[j] <= end; ++j)
      if (Meet(across[j].near, far)) Consider(bodyOf[i], bodyOf[j]);
  }
}

void TriggerWorld::SortBounds(int axis) {
  // Bodies move little from one step to the next, and the list of colliders
  // seldom changes: sorting again from the last step's order leaves an
  // insertion sort little to do. Any start gives the same order (the key
  // ends in the body's place), so a list that changed only costs time, and
  // a sort that would take too long is handed to std::sort.
  const std::size_t n = bounds_.size();
  auto key = [&](std::uint32_t i) {
    return (static_cast<std::uint64_t>(Ordered(bounds_[i].lo[axis])) << 32) | i;
  };
  if (axis == sortedAxis_ && starts_.size() == n) {
    for (std::size_t i = 0; i < n; ++i) starts_[i] = key(static_cast<std::uint32_t>(starts_[i]));
    // Past the budget (counted after each placing, so at most n over it),
    // std::sort finishes from wherever the insertion got to.
    const std::size_t budget = 8 * n + 64;
    std::size_t moves = 0;
    std::uint64_t* keys = starts_.data();
    for (std::size_t i = 1; i < n; ++i) {
      const std::uint64_t v = keys[i];
      std::size_t j = i;
      for (; j > 0 && keys[j - 1] > v; --j) keys[j] = keys[j - 1];
      keys[j] = v;
      moves += i - j;
      if (moves > budget) {
        std::sort(starts_.begin(), starts_.end());
        break;
      }
    }
  } else {
    starts_.resize(n);
    for (std::size_t i = 0; i < n; ++i) starts_[i] = key(static_cast<std::uint32_t>(i));
    std::sort(starts_.begin(), starts_.end());
  }
  sortedAxis_ = axis;
}

const std::vector<TriggerWorld::Entry>& TriggerWorld::Step(
    const std::vector<Collider*>& colliders) {
  unbounded_.clear();
  candidates_.clear();
  now_.clear();
  entered_.clear();
  F4 sum{}, sumSquares{};
  const std::size_t count = colliders.size();
  // Written in place, then cut to what was written.
  if (bodies_.size() < count) {
    bodies_.resize(count);
    bounds_.resize(count);
  }
  std::size_t bodyCount = 0, boundsCount = 0;
  // Colliders and their objects lie all over the heap: ask for them a few
  // steps ahead, the collider first and its object once the collider is in.
  constexpr std::size_t kAhead = 8;
  for (std::size_t k = 0; k < count; ++k) {
    if (k + kAhead < count) __builtin_prefetch(colliders[k + kAhead]);
    if (k + kAhead / 2 < count) colliders[k + kAhead / 2]->gameObject().PrefetchTransform();
    Collider* c = colliders[k];
    if (!c->live()) continue;
    const auto index = static_cast<std::uint32_t>(bodyCount);
    const Collider::Placed placed = c->Place();
    bodies_[bodyCount++] = {c, &c->gameObject(), c->isTrigger};
    const F4 at{placed.at.x, placed.at.y, placed.at.z, 0.0f};
    const F4 reach = Reach(placed);
    // The bounds only propose pairs; the exact test decides. The margin
    // covers rounding in the exact test's own arithmetic.
    const F4 margin = 1e-3f + 1e-5f * (Abs(at) + reach);
    const F4 lo = at - reach - margin;
    const F4 hi = at + reach + margin;
    if (Finite(lo, hi)) {
      Bounds& b = bounds_[boundsCount++];
      std::memcpy(b.lo, &lo, sizeof lo);
      std::memcpy(b.hi, &hi, sizeof hi);
      b.body = index;
      sum += at;
      sumSquares += at * at;
    } else {
      unbounded_.push_back(index);
    }
  }

  bodies_.resize(bodyCount);
  bounds_.resize(boundsCount);

  // Sort and sweep along the axis the volumes spread most on.
  int axis = 0;
  if (!bounds_.empty()) {
    const float n = static_cast<float>(bounds_.size());
    const F4 mean = sum * (1.0f / n);
    const F4 spread = sumSquares * (1.0f / n) - mean * mean;
    axis = spread[0] >= spread[1] ? (spread[0] >= spread[2] ? 0 : 2)
                                  : (spread[1] >= spread[2] ? 1 : 2);
  }
  SortBounds(axis);
  if (axis == 0) {
    Sweep<0>();
  } else if (axis == 1) {
    Sweep<1>();
  } else {
    Sweep<2>();
  }
  // Volumes without finite bounds (a NaN or infinite size or position)
  // are tried against every other one.
  for (std::size_t i = 0; i < unbounded_.size(); ++i) {
    const std::uint32_t a = unbounded_[i];
    for (std::uint32_t other = 0; other < bodies_.size(); ++other) {
      if (other == a) continue;
      const bool otherUnbounded =
          std::find(unbounded_.begin(), unbounded_.end(), other) != unbounded_.end();
      if (otherUnbounded && other < a) continue;  // that pair came already
      Consider(a, other);
    }
  }

  std::sort(candidates_.begin(), candidates_.end());
  for (const std::uint64_t pair : candidates_) {
    const auto i = static_cast<std::uint32_t>(pair >> 32), j = static_cast<std::uint32_t>(pair);
    const Body& a = bodies_[i];
    const Body& b = bodies_[j];
    // Placed again (as it was a moment ago): few pairs get here.
    if (!Collider::Overlap(a.collider->Place(), b.collider->Place())) continue;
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
