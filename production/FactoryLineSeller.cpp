/*
 * Keeps the stock of one line in storageLines and writes it to the store under the line's id.
 * OnCreate reads the count and the manager flag first, because CheckManager and StorageView draw
 * from them. Adding and using units each change the count, save it and pick the pile again, while
 * the number label is refreshed every frame instead. Hiring saves this object's own flag and then
 * passes the hire on to the machine and the truck.
 */
#include "production/FactoryLineSeller.h"

#include <algorithm>
#include <limits>
#include <string>

#include "core/SaveKeys.h"
#include "host/AppContext.h"
#include "host/GameObject.h"
#include "host/Math.h"
#include "host/Image.h"
#include "host/Text.h"
#include "logistics/CarStorage.h"
#include "platform/Store.h"
#include "production/ItemsCreator.h"

namespace dulcora {

namespace {


// Which pile of boxes a count shows.
std::size_t PileFor(std::int32_t count) {
  // Upper limits are inclusive: 5 boxes still show pile 1, 6 show pile 2, 40 show pile 3 and 41
  // show pile 4.
  if (count <= 0) return 0;
  if (count <= 5) return 1;
  if (count <= 20) return 2;
  if (count <= 40) return 3;
  return 4;
}

}  // namespace

void FactoryLineSeller::Fields(FieldVisitor& f) {
  f("id", id);
  f("managerObject", managerObject);
  f("buttonManager", buttonManager);
  f("_storageLineDisplayText", _storageLineDisplayText);
  f("_itemsCreator", _itemsCreator);
  f("_carStorage", _carStorage);
  f("storageBoxesView", storageBoxesView);
  f("storageStagesSprite", storageStagesSprite);
  f("storageLines", storageLines);
  f("_lineAutomatic", _lineAutomatic);
}

void FactoryLineSeller::Ops(OpBinder& b) {
  b("AddStorageLine", &FactoryLineSeller::AddStorageLine);
  b("UseStorageLine", &FactoryLineSeller::UseStorageLine);
  b("HireManager", &FactoryLineSeller::HireManager);
  b("SaveStorage", &FactoryLineSeller::SaveStorage);
  b("CheckManager", &FactoryLineSeller::CheckManager);
  b("StorageView", &FactoryLineSeller::StorageView);
}

void FactoryLineSeller::OnCreate() {
  const Store& store = *app().services().store;
  // The id is part of both keys, so it must hold its final value before this runs.
  storageLines = store.GetInt(SaveKeys::StorageLines(id));
  _lineAutomatic = store.GetInt(SaveKeys::LineAutomatic(id));
  CheckManager();
  StorageView();
}

void FactoryLineSeller::OnFrame(float) {
  if (Text* label = _storageLineDisplayText.get()) label->SetText(std::to_string(storageLines));
}

void FactoryLineSeller::AddStorageLine(int value) {
  // The sum is formed in 64 bits, where two 32-bit values cannot overflow, before it is brought
  // back to the field's range.
  storageLines = Saturated(static_cast<std::int64_t>(storageLines) + value);
  SaveStorage();
  StorageView();
}

void FactoryLineSeller::UseStorageLine(int value) {
  if (storageLines > 0) storageLines = Saturated(static_cast<std::int64_t>(storageLines) - value);
  SaveStorage();
  StorageView();
}

void FactoryLineSeller::SaveStorage() {
  app().services().store->SetInt(SaveKeys::StorageLines(id), storageLines);
}

void FactoryLineSeller::StorageView() {
  Image* view = storageBoxesView.get();
  if (view == nullptr) return;
  const std::size_t pile = PileFor(storageLines);
  // A list with too few sprites leaves the picture as it was: with three sprites, a count of 30
  // gives pile 3, which has no entry.
  if (pile < storageStagesSprite.size()) view->SetSprite(storageStagesSprite[pile]);
}

void FactoryLineSeller::CheckManager() {
  // Without a manager the figure and the button keep the looks the scene gave them.
  if (_lineAutomatic <= 0) return;
  if (GameObject* figure = managerObject.get()) figure->SetActive(true);
  if (GameObject* button = buttonManager.get()) button->SetActive(false);
}

void FactoryLineSeller::HireManager() {
  // The flag must be set before CheckManager runs below, as that returns early while it is 0.
  _lineAutomatic = 1;
  app().services().store->SetInt(SaveKeys::LineAutomatic(id), 1);
  if (ItemsCreator* machine = _itemsCreator.get()) machine->HireManager();
  if (CarStorage* truck = _carStorage.get()) truck->HireManager();
  CheckManager();
}

}  // namespace dulcora
