#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace dulcora {

// Positions and sizes are single precision, as scene data usually is.
struct Vec2 {
  float x = 0, y = 0;
  bool operator==(const Vec2&) const = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vec3 Scaled(Vec3 o) const { return {x * o.x, y * o.y, z * o.z}; }
  float Dot(Vec3 o) const { return x * o.x + y * o.y + z * o.z; }
  float Length() const { return std::sqrt(Dot(*this)); }
  bool operator==(const Vec3&) const = default;
  // Moves from a toward b by at most maxDelta, never past b.
  static Vec3 MoveTowards(Vec3 a, Vec3 b, float maxDelta) {
    const Vec3 d = b - a;
    const float len = d.Length();
    if (len <= maxDelta || len == 0.0f) return b;
    return a + d * (maxDelta / len);
  }
  static float Distance(Vec3 a, Vec3 b) { return (b - a).Length(); }
};

// An 8-bit-per-channel colour; scene texts write it "#RRGGBB" or "#RRGGBBAA".
struct Color {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
  bool operator==(const Color&) const = default;
};

// A count held inside the int range.
inline std::int32_t Saturated(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace dulcora
