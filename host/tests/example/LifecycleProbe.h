#pragma once
#include <string>

#include "host/Component.h"

namespace dulcora {

// Example: writes a log line at every host call, so scripts can see the order.
class LifecycleProbe final : public Component {
  DULCORA_COMPONENT(LifecycleProbe)
 public:
  void Fields(FieldVisitor& f) override {
    f("label", label);
    f("target", target);
    f("findOnCreate", findOnCreate);
  }
  void Ops(OpBinder& b) override {
    b("ShowTarget", &LifecycleProbe::ShowTarget);
    b("Say", &LifecycleProbe::Say);
  }
  void OnCreate() override;
  void OnSceneStart() override { Say("start " + label); }
  void OnEnabled() override { Say("enable " + label); }
  void OnDisabled() override { Say("disable " + label); }
  void OnPause(bool paused) override { Say("pause " + label + (paused ? " true" : " false")); }
  void OnQuit() override { Say("quit " + label); }

  void ShowTarget(bool shown);
  void Say(std::string text);

  std::string label;
  ObjectRef target;
  // Logs how many probes a lookup finds at creation (inactive ones are not).
  bool findOnCreate = false;
};

}  // namespace dulcora
