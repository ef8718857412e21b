#pragma once
#include <string>

#include "host/Component.h"

namespace dulcora {

// Starts the attribution service once per scene load, with the app token
// from the settings.
class AdjustCustom final : public Component {
  DULCORA_COMPONENT(AdjustCustom)
 public:
  void Ops(OpBinder& b) override { b("InitAdjust", &AdjustCustom::InitAdjust); }
  void OnSceneStart() override;

  void InitAdjust(std::string adjustAppToken);
};

}  // namespace dulcora
