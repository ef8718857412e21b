#pragma once
#include "host/Component.h"

namespace dulcora {

class Camera;
class ScreenPlacement;

// An arrow at the screen's edge that turns toward one object of the scene.
// It is switched on once the player is rich enough, and goes for good the
// first time it has to turn more than 60 degrees.
class TerminalPointer final : public Component {
  DULCORA_COMPONENT(TerminalPointer)
 public:
  static constexpr float kDismissAngle = 60.0f;
  static constexpr float kRadToDeg = 57.29578f;

  void Fields(FieldVisitor& f) override;
  void Ops(OpBinder& b) override;
  void OnSceneStart() override;
  void OnFrame(float dt) override;

  // Shows or hides the arrow, unless it was dismissed in some earlier frame.
  void ArrowActivator(bool isActive);

  ObjectRef Target;
  ObjectRef innerArrow;
  Ref<ScreenPlacement> rt;

 private:
  Camera* MainCamera();
  Ref<Camera> mainCamera_;
};

}  // namespace dulcora
