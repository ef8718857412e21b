#pragma once
#include "host/Component.h"

namespace dulcora {

// Starts the social-platform SDK (for its app-activation event) and the
// design-event service when its object is created, before any scene start,
// so the first design events find the service ready.
class FBAnalytic final : public Component {
  DULCORA_COMPONENT(FBAnalytic)
 public:
  void Ops(OpBinder& b) override { b("InitCallback", &FBAnalytic::InitCallback); }
  void OnCreate() override;

  // The SDK's answer to its initialisation.
  void InitCallback();
};

}  // namespace dulcora
