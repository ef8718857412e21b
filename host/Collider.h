#pragma once
#include <string>

#include "host/Component.h"
#include "host/GameObject.h"

namespace dulcora {

// A trigger volume (sphere or axis-aligned box) that also makes its object
// tappable. Sizes are in world units around the object's world position.
class Collider final : public Component {
  DULCORA_COMPONENT(Collider)
 public:
  void Fields(FieldVisitor& f) override {
    f("shape", shape);
    f("radius", radius);
    f("size", size);
    f("center", center);
    f("isTrigger", isTrigger);
  }
  std::string shape = "sphere";  // "sphere" or "box"
  float radius = 0.5f;
  Vec3 size{1, 1, 1};
  Vec3 center{};
  bool isTrigger = true;

  bool Overlaps(const Collider& other) const;

  // A volume placed in the world, for tests of many pairs at once.
  struct Placed {
    Vec3 at;  // the world position of the centre
    Vec3 size;
    float radius;
    bool box;
  };
  Placed Place() const {
    // Read for every collider at every physics step: three letters compared
    // in place rather than through a call.
    const bool box = shape.size() == 3 && shape[0] == 'b' && shape[1] == 'o' && shape[2] == 'x';
    return {gameObject().position() + center, size, radius, box};
  }
  static bool Overlap(const Placed& a, const Placed& b);
};

}  // namespace dulcora
