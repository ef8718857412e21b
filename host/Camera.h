#pragma once
#include "host/Component.h"

namespace dulcora {

// A perspective camera at its object's position, turned by the object's
// rotation (pitch about x, then yaw about y, in degrees). Screen points are
// pixels with the origin at the bottom left, as touches are.
class Camera final : public Component {
  DULCORA_COMPONENT(Camera)
 public:
  void Fields(FieldVisitor& f) override {
    f("fieldOfView", fieldOfView);
    f("nearClip", nearClip);
    f("isMain", isMain);
  }
  // x, y in pixels; z the distance in front of the camera (negative behind).
  Vec3 WorldToScreenPoint(Vec3 world) const;
  // The world point at the given screen point and distance in front.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;

  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.3f;
  bool isMain = true;

 private:
  void Basis(Vec3& right, Vec3& up, Vec3& forward) const;
};

}  // namespace dulcora
