#pragma once
#include <cstdint>

#include "host/Component.h"

namespace dulcora {

class FactoryLineSeller;
class ItemsCreator;
class Text;

// The delivery of a gripped product, run by an event of the arm's animation:
// the line storage gets the machine's units per product as they are at that
// moment, and a label floats up beside the arm.
class ManipulatorEarn final : public Component {
  DULCORA_COMPONENT(ManipulatorEarn)
 public:
  void Fields(FieldVisitor& f) override;
  void Ops(OpBinder& b) override;
  void OnSceneStart() override;

  // Adds units to the line storage, not money.
  void AddMoney();
  void UpdateQty();

  std::int32_t id = 0;
  std::int32_t _earnProductQuantyty = 0;
  // The floating label that rises beside the arm.
  ObjectRef _floatingText;
  Ref<FactoryLineSeller> _lineManager;
  Ref<ItemsCreator> _itemsCreator;
  Ref<Text> _floatingTextLabel;
  ObjectRef _clone;
};

}  // namespace dulcora
