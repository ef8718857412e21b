/*
 * Advances a texture offset in an endless routine begun at scene start.
 */
#include "presentation/GarlandSwitch.h"

namespace dulcora {

namespace {
constexpr float kStep = 0.25f;
constexpr float kDelaySeconds = 1.0f;
}  // namespace

void GarlandSwitch::OnSceneStart() {
  StartRoutine(UVOffset(kDelaySeconds));
}

Routine GarlandSwitch::UVOffset(float delay) {
  for (;;) {
    co_await Wait(delay);
    _offsetX += kStep;
    // Keeps the offset below 1: from 0 it runs 0.25, 0.5, 0.75, then back to 0.
    if (_offsetX >= 1.0f) _offsetX -= 1.0f;
    if (MaterialView* material = _material.get()) material->SetTextureOffset({_offsetX, 0.0f});
  }
}

}  // namespace dulcora
