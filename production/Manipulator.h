#pragma once
#include <vector>

#include "host/Component.h"

namespace dulcora {

class Animator;
class ItemsCreator;

// The gripper arm at the end of a stepped line: takes a product off the
// conveyor and plays the arms' animation, whose events deliver the units
// (ManipulatorEarn.AddMoney) and start the second arm.
class Manipulator final : public Component {
  DULCORA_COMPONENT(Manipulator)
 public:
  void Fields(FieldVisitor& f) override;
  void Ops(OpBinder& b) override;
  void OnContact(GameObject& other) override;

  void SecondManipulatorActive();
  void CheckSpeedAnimation();

  // Empty: the arm still plays, but the product stays on the conveyor.
  Ref<ItemsCreator> _itemsCreator;
  // Element 0 grips, element 1 is the second arm.
  std::vector<Ref<Animator>> _manipulatorAnim;
};

}  // namespace dulcora
