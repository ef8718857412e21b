/*
 * Reacts to the markers a product touches on its way. A "point" moves the target of the
 * ItemTranslate beside it on by one, and a "stages" marker changes the look. At the end of the run
 * CakeFinished shows the units, hands them to the line storage and takes the product off its
 * machine's list before destroying it.
 */
#include "production/Item.h"

#include <string>

#include "host/GameObject.h"
#include "host/Scene.h"
#include "host/Text.h"
#include "production/FactoryLineSeller.h"
#include "production/ItemTranslate.h"
#include "production/ProductStages.h"
#include "production/ItemsCreator.h"

namespace dulcora {

namespace {

constexpr double kFloatingTextSeconds = 1.0;

}  // namespace

void Item::Fields(FieldVisitor& f) {
  f("_floatingText", _floatingText);
  f("_cakeStages", _cakeStages);
  f("_floatingTextLabel", _floatingTextLabel);
  f("_earnMoney", _earnMoney);
  f("_stageCounter", _stageCounter);
  f("_itemTranslate", _itemTranslate);
  f("_clone", _clone);
}

void Item::Ops(OpBinder& b) {
  b("CakeFinished", &Item::CakeFinished);
}

void Item::OnSceneStart() {
  _itemTranslate = GetComponent<ItemTranslate>();
  if (GameObject* floating = _floatingText.get()) {
    std::vector<Text*> labels;
    floating->CollectInChildren(labels, true);
    if (!labels.empty()) _floatingTextLabel = labels.front();
  }
}

void Item::OnContact(GameObject& other) {
  ItemTranslate* translate = _itemTranslate.get();
  if (translate == nullptr) return;
  if (other.CompareTag("point")) {
    ++translate->_pointCounter;
    // The last path entry is where products appear, so the one before it ends the run.
    const auto last = static_cast<std::int64_t>(translate->PointsPosition.size()) - 1;
    // With six path entries, last is 5: touching the point at index 4 raises the counter to 5 and
    // ends the run before entry 5 is ever headed for.
    if (translate->_pointCounter >= last) CakeFinished();
  } else if (other.CompareTag("stages")) {
    ProductStages::Next(_cakeStages, _stageCounter);
  }
}

void Item::CakeFinished() {
  ItemTranslate* translate = _itemTranslate.get();
  // A product already destroyed must not deliver its units a second time.
  if (translate == nullptr || gameObject().destroyed()) return;
  const std::int32_t qty = translate->Qty;
  _earnMoney = qty;
  // Written to the label found in the original before it is copied, so that the copy appears with
  // the number.
  if (Text* label = _floatingTextLabel.get()) label->SetText(std::to_string(qty));
  if (GameObject* floating = _floatingText.get()) {
    GameObject* copy = scene().Instantiate(*floating, gameObject().position());
    copy->SetLocalEulerAngles({0, 0, 0});
    _clone = copy;
    scene().Destroy(copy, kFloatingTextSeconds);
  }
  if (FactoryLineSeller* storage = translate->_LineManager.get()) storage->AddStorageLine(qty);
  if (ItemsCreator* owner = translate->_ItemsCreator.get()) owner->RemoveItem(*translate);
  scene().Destroy(&gameObject());
}

}  // namespace dulcora
