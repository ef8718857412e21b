#pragma once
#include <cstdint>
#include <vector>

#include "host/Component.h"

namespace dulcora {

class ItemTranslate;
class Text;

// A staged product: changes its look at every stage marker and, once started,
// runs the whole path and delivers its units to the line storage at the end.
class Item final : public Component {
  DULCORA_COMPONENT(Item)
 public:
  void Fields(FieldVisitor& f) override;
  void Ops(OpBinder& b) override;
  void OnSceneStart() override;
  void OnContact(GameObject& other) override;

  void CakeFinished();

  // The floating label that rises where the product finished.
  ObjectRef _floatingText;
  std::vector<ObjectRef> _cakeStages;
  Ref<Text> _floatingTextLabel;
  std::int32_t _earnMoney = 0;
  std::int32_t _stageCounter = 0;
  Ref<ItemTranslate> _itemTranslate;
  ObjectRef _clone;
};

}  // namespace dulcora
