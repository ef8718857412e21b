#pragma once
#include "host/Component.h"
#include "host/MaterialView.h"

namespace dulcora {

// Running lights: steps the garland's texture a quarter to the side every
// second, for as long as the garland is shown.
class GarlandSwitch final : public Component {
  DULCORA_COMPONENT(GarlandSwitch)
 public:
  void Fields(FieldVisitor& f) override {
    f("_material", _material);
    f("_offsetX", _offsetX);
  }
  void Ops(OpBinder& b) override { b("UVOffset", &GarlandSwitch::StartUVOffset); }
  void OnSceneStart() override;

  Routine UVOffset(float delay);

  Ref<MaterialView> _material;
  float _offsetX = 0;

 private:
  void StartUVOffset(float delay) { StartRoutine(UVOffset(delay)); }
};

}  // namespace dulcora
