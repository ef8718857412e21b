#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/Component.h"

namespace dulcora {

class CarStorage;
class Image;
class ItemsCreator;
class Text;

// The storage at the end of a factory line: counts the units delivered and
// not yet taken by the truck, shows them as a number and a pile of boxes, and
// is where the line's manager is hired (machine and truck turn automatic
// together).
class FactoryLineSeller final : public Component {
  DULCORA_COMPONENT(FactoryLineSeller)
 public:
  void Fields(FieldVisitor& f) override;
  void Ops(OpBinder& b) override;
  void OnCreate() override;
  void OnFrame(float dt) override;

  void AddStorageLine(int value);
  void UseStorageLine(int value);
  void HireManager();
  void SaveStorage();
  void CheckManager();
  void StorageView();

  std::int32_t StorageLines() const { return storageLines; }
  std::int32_t LineAutomatic() const { return _lineAutomatic; }

  std::int32_t id = 0;
  ObjectRef managerObject;
  ObjectRef buttonManager;
  Ref<Text> _storageLineDisplayText;
  Ref<ItemsCreator> _itemsCreator;
  Ref<CarStorage> _carStorage;
  Ref<Image> storageBoxesView;
  // Sprite names of the box pile: empty, then four growing piles.
  std::vector<std::string> storageStagesSprite;
  std::int32_t storageLines = 0;
  std::int32_t _lineAutomatic = 0;
};

}  // namespace dulcora
