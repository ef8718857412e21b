/*
 * Makes a product stop and go by steering the ItemTranslate beside it. On a manual line, touching
 * a point marks the product as waiting and sets its speed to 0; the machine's OnTap then raises
 * the counter, clears the mark and restores the speed. An automatic line raises the counter at
 * once.
 */
#include "production/ItemCandy.h"

#include "host/GameObject.h"
#include "production/ItemTranslate.h"
#include "production/ProductStages.h"

namespace dulcora {

void ItemCandy::Fields(FieldVisitor& f) {
  f("id", id);
  f("_cakeStages", _cakeStages);
  f("_stageCounter", _stageCounter);
  f("_itemTranslate", _itemTranslate);
}

void ItemCandy::Ops(OpBinder& b) {
  b("CheckStages", &ItemCandy::CheckStages);
}

void ItemCandy::OnSceneStart() {
  _itemTranslate = GetComponent<ItemTranslate>();
  CheckStages();
}

void ItemCandy::CheckStages() {
  if (_stageCounter < 0 || static_cast<std::size_t>(_stageCounter) >= _cakeStages.size()) return;
  if (GameObject* stage = _cakeStages[static_cast<std::size_t>(_stageCounter)].get())
    stage->SetActive(true);
}

void ItemCandy::OnContact(GameObject& other) {
  ItemTranslate* translate = _itemTranslate.get();
  if (translate == nullptr) return;
  if (other.CompareTag("point")) {
    translate->isActive = true;
    if (translate->LineIsAutomatic()) {
      ++translate->_pointCounter;  // automatic lines go straight on
    } else {
      translate->speed = 0.0f;  // until the next tap
    }
    // This matters on automatic lines, where a touch at counter 3 raises it to 4.
    if (translate->_pointCounter >= kLastPoint) translate->speed = 0.0f;
  } else if (other.CompareTag("stages")) {
    ProductStages::Next(_cakeStages, _stageCounter);
  }
}

}  // namespace dulcora
