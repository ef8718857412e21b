#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/Component.h"
#include "host/Image.h"
#include "host/Text.h"

namespace dulcora {

// The one warehouse between the trucks and the shop: stock within 0 and the
// capacity, a level that adds room, and the labels and picture that show it.
class MainStorage final : public Component {
  DULCORA_COMPONENT(MainStorage)
 public:
  void Fields(FieldVisitor& f) override {
    f("id", id);
    f("mainStorage", mainStorage);
    f("mainStorageVolume", mainStorageVolume);
    f("_costUpgrade", _costUpgrade);
    f("_levelMainStorage", _levelMainStorage);
    f("emptyStorageMessage", emptyStorageMessage);
    f("_mainStorageDisplayText", _mainStorageDisplayText);
    f("_shopMainStorageDisplayText", _shopMainStorageDisplayText);
    f("levelDisplayText", levelDisplayText);
    f("shopStorageView", shopStorageView);
    f("stageShopView", stageShopView);
  }
  void Ops(OpBinder& b) override {
    b("AddMainStorage", &MainStorage::AddMainStorage);
    b("UseMainStorage", &MainStorage::UseMainStorage);
    b("FullMainStorage", &MainStorage::FullMainStorage);
    b("UpgradeMainStorage", &MainStorage::UpgradeMainStorage);
    b("MainStorages", &MainStorage::MainStorages);
    b("MainStorageVolume", &MainStorage::MainStorageVolume);
    b("CostUpgrade", &MainStorage::CostUpgrade);
    b("LevelMainStorage", &MainStorage::LevelMainStorage);
  }
  void OnCreate() override;

  void AddMainStorage(int value);
  void UseMainStorage(int value);
  void FullMainStorage();
  void UpgradeMainStorage();
  int MainStorages() { return mainStorage; }
  int MainStorageVolume() { return mainStorageVolume; }
  int CostUpgrade() { return _costUpgrade; }
  // The price after one more upgrade than a price of `cost`.
  static std::int32_t GrownCost(std::int32_t cost);
  int LevelMainStorage() { return _levelMainStorage; }

  int id = 0;
  int mainStorage = 0;
  int mainStorageVolume = 20;
  int _costUpgrade = 0;
  int _levelMainStorage = 0;
  ObjectRef emptyStorageMessage;
  Ref<Text> _mainStorageDisplayText;
  Ref<Text> _shopMainStorageDisplayText;
  Ref<Text> levelDisplayText;
  Ref<Image> shopStorageView;
  std::vector<std::string> stageShopView;

 private:
  void UpdateText();
  void CheckStorageMessage();
  void SaveStorage();
  // The stock kept within 0 and the capacity, whatever a caller asks for.
  int Held(std::int64_t stock) const;
};

}  // namespace dulcora
