#pragma once
#include <array>
#include <cstdint>

#include "host/Component.h"

namespace dulcora {

class AppContext;

// Sideways panning of the view by a one-finger drag, kept between two x
// borders. The tutorial stops it through IsDisactive, one flag for every
// camera of the run.
class CameraScript final : public Component {
  DULCORA_COMPONENT(CameraScript)
 public:
  // How far a finger's pixel moves the camera, its height while dragging and
  // where a clamp puts it.
  static constexpr float kPixelsToWorld = 0.01f;
  static constexpr float kBorderBand = 0.1f;
  static constexpr float kDragHeight = 3.6f;
  static constexpr float kClampHeight = 3.7f;
  static constexpr float kClampDepth = -6.0f;

  // The run-wide flag: while true, touches are ignored and nothing is clamped.
  static bool& IsDisactive(AppContext& app);

  void Fields(FieldVisitor& f) override;
  void OnSceneStart() override;
  void OnFrame(float dt) override;

  bool isBlockZ = false;
  // Element 0 is the largest x allowed, element 1 the smallest.
  std::array<float, 2> _borders{};
  ObjectRef BaseCam;
  std::int32_t _blockZ = 1;
};

}  // namespace dulcora
