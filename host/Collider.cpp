/*
 * Tests whether two placed shapes, each a sphere or an axis-aligned box, overlap. Overlaps places
 * both colliders and hands them to the static Overlap, which picks a test by the pair of shapes;
 * shapes that just touch count as overlapping.
 */
#include "host/Collider.h"

#include <algorithm>

#include "host/GameObject.h"

namespace dulcora {
namespace {

struct Box {
  Vec3 min, max;
};

Box BoxOf(const Collider::Placed& c) {
  const Vec3 half = c.size * 0.5f;
  return {c.at - half, c.at + half};
}

float DistanceSquaredToBox(Vec3 p, const Box& b) {
  auto axis = [](float v, float lo, float hi) {
    // Zero between the faces, so a centre inside the box has distance 0.
    const float d = v < lo ? lo - v : (v > hi ? v - hi : 0.0f);
    return d * d;
  };
  return axis(p.x, b.min.x, b.max.x) + axis(p.y, b.min.y, b.max.y) + axis(p.z, b.min.z, b.max.z);
}

}  // namespace

bool Collider::Overlap(const Placed& a, const Placed& b) {
  if (!a.box && !b.box) {
    const float r = a.radius + b.radius;
    // Comparing squares saves a square root.
    return (a.at - b.at).Dot(a.at - b.at) <= r * r;
  }
  if (a.box && b.box) {
    const Box x = BoxOf(a);
    const Box y = BoxOf(b);
    return x.min.x <= y.max.x && y.min.x <= x.max.x && x.min.y <= y.max.y && y.min.y <= x.max.y &&
           x.min.z <= y.max.z && y.min.z <= x.max.z;
  }
  const Placed& box = a.box ? a : b;
  const Placed& sphere = a.box ? b : a;
  // With radius 2, a centre 1 past the box on two axes gives 2 <= 4, an overlap.
  return DistanceSquaredToBox(sphere.at, BoxOf(box)) <= sphere.radius * sphere.radius;
}

bool Collider::Overlaps(const Collider& other) const {
  return Overlap(Place(), other.Place());
}

}  // namespace dulcora
