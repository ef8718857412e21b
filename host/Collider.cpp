#include "host/Collider.h"

#include <algorithm>

#include "host/GameObject.h"

namespace dulcora {
namespace {

struct Box {
  Vec3 min, max;
};

Box BoxOf(const Collider& c, Vec3 at) {
  const Vec3 half = c.size * 0.5f;
  return {at - half, at + half};
}

float DistanceSquaredToBox(Vec3 p, const Box& b) {
  auto axis = [](float v, float lo, float hi) {
    const float d = v < lo ? lo - v : (v > hi ? v - hi : 0.0f);
    return d * d;
  };
  return axis(p.x, b.min.x, b.max.x) + axis(p.y, b.min.y, b.max.y) + axis(p.z, b.min.z, b.max.z);
}

}  // namespace

bool Collider::Overlaps(const Collider& other) const {
  const Vec3 a = gameObject().position() + center;
  const Vec3 b = other.gameObject().position() + other.center;
  const bool aBox = shape == "box";
  const bool bBox = other.shape == "box";
  if (!aBox && !bBox) {
    const float r = radius + other.radius;
    return (a - b).Dot(a - b) <= r * r;
  }
  if (aBox && bBox) {
    const Box x = BoxOf(*this, a);
    const Box y = BoxOf(other, b);
    return x.min.x <= y.max.x && y.min.x <= x.max.x && x.min.y <= y.max.y && y.min.y <= x.max.y &&
           x.min.z <= y.max.z && y.min.z <= x.max.z;
  }
  const Collider& box = aBox ? *this : other;
  const Collider& sphere = aBox ? other : *this;
  const Vec3 boxAt = aBox ? a : b;
  const Vec3 sphereAt = aBox ? b : a;
  return DistanceSquaredToBox(sphereAt, BoxOf(box, boxAt)) <= sphere.radius * sphere.radius;
}

}  // namespace dulcora
