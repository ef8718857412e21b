/*
 * Runs a button's bindings by name: each finds a component on its target and calls an operation
 * through OpTable. Check walks the same lookups without calling anything and reports the first
 * that fails, while Invoke skips a binding whose target or component is gone.
 */
#include "host/Button.h"

#include "host/GameObject.h"
#include "host/OpTable.h"

namespace dulcora {

void Button::SetInteractable(bool on) {
  // An unchanged value returns before Touch.
  if (interactable == on) return;
  interactable = on;
  gameObject().Touch();
}

std::string Button::Check() const {
  for (std::size_t i = 0; i < onClick.size(); ++i) {
    const ButtonBinding& b = onClick[i];
    const std::string where = "binding " + std::to_string(i) + ": ";
    if (!b.target) return where + "target object is gone";
    Component* c = b.target->GetComponentByName(b.component);
    if (c == nullptr) return where + "target has no " + b.component;
    if (!OpTable::Has(*c, b.op)) return where + b.component + " has no operation " + b.op;
  }
  return {};
}

std::string Button::Invoke() {
  // Copy: an operation may change this button's bindings.
  const std::vector<ButtonBinding> bindings = onClick;
  for (const ButtonBinding& b : bindings) {
    if (!b.target) continue;
    Component* c = b.target->GetComponentByName(b.component);
    if (c == nullptr) continue;
    std::vector<Json> args(b.args.begin(), b.args.end());
    OpResult r = OpTable::Call(*c, b.op, args);
    // Stops at the first failed operation; those already run are not undone.
    if (!r.ok()) return b.component + "." + b.op + ": " + r.error;
  }
  return {};
}

}  // namespace dulcora
