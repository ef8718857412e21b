/*
 * Converts between world points and screen pixels, using axes built from the object's pitch and
 * yaw; roll is not used. Both conversions take their axes from Basis and the same focal factor, so
 * one undoes the other, up to rounding, while depth is not near zero.
 */
#include "host/Camera.h"

#include <cmath>
#include <numbers>

#include "host/GameObject.h"
#include "host/Host.h"

namespace dulcora {

void Camera::Basis(Vec3& right, Vec3& up, Vec3& forward) const {
  const Vec3 e = gameObject().localEulerAngles();
  const float deg = std::numbers::pi_v<float> / 180.0f;
  const float p = e.x * deg, y = e.y * deg;
  // Looking along +z at rest; pitch tilts down for positive x, yaw turns right.
  forward = {std::sin(y) * std::cos(p), -std::sin(p), std::cos(y) * std::cos(p)};
  right = {std::cos(y), 0.0f, -std::sin(y)};
  // Up is forward cross right: at rest (0,0,1) and (1,0,0) give (0,1,0).
  up = {forward.y * right.z - forward.z * right.y, forward.z * right.x - forward.x * right.z,
        forward.x * right.y - forward.y * right.x};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  Vec3 right, up, forward;
  Basis(right, up, forward);
  const Vec3 d = world - gameObject().position();
  const float z = d.Dot(forward);
  const Vec2 screen = host().screenSize();
  // Dividing by 360 takes half the angle in radians: 60 degrees gives 1 / tan(30°), about 1.73.
  const float f = 1.0f / std::tan(fieldOfView * std::numbers::pi_v<float> / 360.0f);
  const float aspect = screen.x / screen.y;
  // Only the divisor is replaced; the returned z keeps the real depth and sign.
  const float safeZ = std::abs(z) < 1e-6f ? 1e-6f : z;
  const float nx = d.Dot(right) * f / (aspect * safeZ);
  const float ny = d.Dot(up) * f / safeZ;
  return {(nx + 1.0f) * 0.5f * screen.x, (ny + 1.0f) * 0.5f * screen.y, z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  Vec3 right, up, forward;
  Basis(right, up, forward);
  const Vec2 size = host().screenSize();
  const float f = 1.0f / std::tan(fieldOfView * std::numbers::pi_v<float> / 360.0f);
  const float aspect = size.x / size.y;
  const float nx = screen.x / size.x * 2.0f - 1.0f;
  const float ny = screen.y / size.y * 2.0f - 1.0f;
  const float z = screen.z;
  return gameObject().position() + forward * z + right * (nx * aspect * z / f) + up * (ny * z / f);
}

}  // namespace dulcora
