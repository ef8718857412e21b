#pragma once
#include <cstdint>
#include <vector>

#include "host/Component.h"

namespace dulcora {

class ItemTranslate;

// A stepped product: on a manual line it stops at every path point until the
// next tap, it changes its look at stage markers, and it stops for good once
// it targets the fourth point, where the gripper takes it off the line.
class ItemCandy final : public Component {
  DULCORA_COMPONENT(ItemCandy)
 public:
  // The point index from which the product no longer moves by itself.
  static constexpr std::int32_t kLastPoint = 4;

  void Fields(FieldVisitor& f) override;
  void Ops(OpBinder& b) override;
  void OnSceneStart() override;
  void OnContact(GameObject& other) override;

  void CheckStages();

  std::int32_t id = 0;
  std::vector<ObjectRef> _cakeStages;
  std::int32_t _stageCounter = 0;
  Ref<ItemTranslate> _itemTranslate;
};

}  // namespace dulcora
