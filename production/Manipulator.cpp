/*
 * A product that touches the gripper leaves the machine's list and the scene, then the first arm
 * is triggered and the arms take over the machine's animation speed. The second arm has its own
 * entry point, bound by name in Ops.
 */
#include "production/Manipulator.h"

#include "host/Animator.h"
#include "host/GameObject.h"
#include "host/Scene.h"
#include "production/ItemTranslate.h"
#include "production/ItemsCreator.h"

namespace dulcora {

namespace {

// An index past the list or an empty reference is skipped, so a gripper with one arm simply plays
// no second one.
void Fire(const std::vector<Ref<Animator>>& arms, std::size_t index) {
  if (index < arms.size())
    if (Animator* arm = arms[index].get()) arm->SetTrigger("in");
}

}  // namespace

void Manipulator::Fields(FieldVisitor& f) {
  f("_itemsCreator", _itemsCreator);
  f("_manipulatorAnim", _manipulatorAnim);
}

void Manipulator::Ops(OpBinder& b) {
  b("SecondManipulatorActive", &Manipulator::SecondManipulatorActive);
  b("CheckSpeedAnimation", &Manipulator::CheckSpeedAnimation);
}

void Manipulator::OnContact(GameObject& other) {
  ItemTranslate* product = other.GetComponent<ItemTranslate>();
  if (product == nullptr) return;
  if (ItemsCreator* machine = _itemsCreator.get()) {
    // RemoveItem takes the product by reference, so it runs before the object is destroyed.
    machine->RemoveItem(*product);
    scene().Destroy(&other);
  }
  Fire(_manipulatorAnim, 0);
  CheckSpeedAnimation();
}

void Manipulator::SecondManipulatorActive() {
  Fire(_manipulatorAnim, 1);
}

void Manipulator::CheckSpeedAnimation() {
  const ItemsCreator* machine = _itemsCreator.get();
  if (machine == nullptr) return;
  for (const Ref<Animator>& ref : _manipulatorAnim)
    if (Animator* arm = ref.get()) arm->SetSpeed(machine->_animationSpeed);
}

}  // namespace dulcora
