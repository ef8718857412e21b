#pragma once
#include <array>
#include <cstdint>

#include "host/Component.h"

namespace dulcora {

class Store;

// The player's level and which factory lines were bought (entry i is factory
// line i; line 0 is owned from the start), both saved the moment they change.
class PlayerData final : public Component {
  DULCORA_COMPONENT(PlayerData)
 public:
  static constexpr int kFactoryLines = 5;

  void Fields(FieldVisitor& f) override;
  void Ops(OpBinder& b) override;
  void OnCreate() override;
  void OnSceneStart() override;

  int GetLevel() { return _level; }
  int CountOpenedFactory();
  // Entries outside 0..4 are ignored.
  void BuyFactoryData(int id);
  // Saves the new level, reports it, then lets the factory line purchase
  // offer what the new level unlocks.
  void UpgradeLevel();

  std::int32_t _level = 0;
  std::array<std::int32_t, kFactoryLines> _openedFactoryLine{};
  // The object of the factory line purchase, found when the scene starts.
  ObjectRef _factoryManager;
  std::int32_t _openFactoryCounter = 0;

 private:
  // A save written while entry i held line i + 1 is renumbered once, so
  // that it still owns the lines it bought.
  void RenumberOldSave(Store& store);
};

}  // namespace dulcora
