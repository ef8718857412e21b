#pragma once
#include <cstdint>

#include "host/Component.h"

namespace dulcora {

// The first-minutes guide. Only the part the factory machines use is here so
// far: the current step and the advance on a player's action. The panel, the
// camera, the button locks and the pause after an action come with the
// tutorial itself, which completes this class.
class Tutorial : public Component {
  DULCORA_COMPONENT(Tutorial)
 public:
  void Fields(FieldVisitor& f) override;
  void Ops(OpBinder& b) override;

  int TutorialStep() const { return _steps; }
  // For now the advance is at once and by one step.
  void SetStep();

  std::int32_t _steps = 0;
};

}  // namespace dulcora
