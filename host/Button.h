#pragma once
#include <string>
#include <vector>

#include "host/Component.h"

namespace dulcora {

// What a button press runs: an operation of a component on some object.
struct ButtonBinding {
  ObjectRef target;
  std::string component;
  std::string op;
  std::vector<std::string> args;
  void Fields(FieldVisitor& f) {
    f("target", target);
    f("component", component);
    f("op", op);
    f("args", args);
  }
};

// A UI control. The host runs a press only while the button is shown and
// interactable.
class Button final : public Component {
  DULCORA_COMPONENT(Button)
 public:
  void Fields(FieldVisitor& f) override {
    f("interactable", interactable);
    f("onClick", onClick);
  }
  bool interactable = true;
  std::vector<ButtonBinding> onClick;

  void SetInteractable(bool on);
  // Checks every binding can run; empty when all can, else why not.
  std::string Check() const;
  // Runs the bindings in order (after Check).
  std::string Invoke();
};

}  // namespace dulcora
