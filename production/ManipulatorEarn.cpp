/*
 * Copies the machine's units per product into _earnProductQuantyty, at scene start and again on
 * each delivery, then hands that number to the line storage and the floating label. Storage, label
 * and template are each optional, and a missing one skips only its own step.
 */
#include "production/ManipulatorEarn.h"

#include <vector>

#include "host/AppContext.h"
#include "host/GameObject.h"
#include "host/Scene.h"
#include "host/Text.h"
#include "platform/Culture.h"
#include "production/FactoryLineSeller.h"
#include "production/ItemsCreator.h"

namespace dulcora {

namespace {

constexpr double kEarnedTextSeconds = 1.0;
// The label rises to the left of the arm.
constexpr Vec3 kFloatingTextOffset{-0.7f, 0.0f, 0.0f};

}  // namespace

void ManipulatorEarn::Fields(FieldVisitor& f) {
  f("id", id);
  f("_earnProductQuantyty", _earnProductQuantyty);
  f("_floatingText", _floatingText);
  f("_lineManager", _lineManager);
  f("_itemsCreator", _itemsCreator);
  f("_floatingTextLabel", _floatingTextLabel);
  f("_clone", _clone);
}

void ManipulatorEarn::Ops(OpBinder& b) {
  b("AddMoney", &ManipulatorEarn::AddMoney);
  b("UpdateQty", &ManipulatorEarn::UpdateQty);
}

void ManipulatorEarn::OnSceneStart() {
  UpdateQty();
  if (GameObject* floating = _floatingText.get()) {
    std::vector<Text*> labels;
    // The first Text found replaces a label assigned in the scene; if there is none, the assigned
    // one stays.
    floating->CollectInChildren(labels, true);
    if (!labels.empty()) _floatingTextLabel = labels.front();
  }
}

void ManipulatorEarn::UpdateQty() {
  // Without a machine the last quantity stays in place.
  if (const ItemsCreator* machine = _itemsCreator.get())
    _earnProductQuantyty = machine->_qtyProduction;
}

void ManipulatorEarn::AddMoney() {
  // Read again here so that an upgrade made while the arm moves already counts for this delivery.
  UpdateQty();
  if (FactoryLineSeller* storage = _lineManager.get())
    storage->AddStorageLine(_earnProductQuantyty);
  // The text goes into the template first, because the copy made below takes it from there.
  if (Text* label = _floatingTextLabel.get()) {
    const Culture* culture = app().services().culture;
    label->SetText(culture != nullptr ? culture->Fixed(_earnProductQuantyty, 0)
                                      : std::to_string(_earnProductQuantyty));
  }
  if (GameObject* floating = _floatingText.get()) {
    GameObject* copy =
        scene().Instantiate(*floating, gameObject().position() + kFloatingTextOffset);
    copy->SetLocalEulerAngles({0, 0, 0});
    _clone = copy;
    // Each copy gets its own timer, so a later delivery can overwrite _clone and the earlier label
    // still goes.
    scene().Destroy(copy, kEarnedTextSeconds);
  }
}

}  // namespace dulcora
