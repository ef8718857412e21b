#pragma once
#include <cstdint>
#include <vector>

#include "host/Component.h"

namespace dulcora {

class AudioManager;
class GameUI;
class Image;
class ItemsCreator;
class Text;
class Wallet;

// The factory machine window: shows the machine of line _id (cycle time,
// quantity, the next quantity step, level and price) and buys its next level.
// The machine does the level-up; the window takes the money and keeps a
// ten-step progress bar per line.
class UpgradeFactory final : public Component {
  DULCORA_COMPONENT(UpgradeFactory)
 public:
  void Fields(FieldVisitor& f) override;
  void Ops(OpBinder& b) override;
  void OnSceneStart() override;

  void OpenWindow(int id);
  void CloseWindow();
  void UpgradeFactoryButton();
  // Unpaid: run by the buy button and by ad rewards, on line _id.
  void AdsUpgrade();
  double GetPrice();
  int GetLevel();
  void SetID(int id) { _id = id; }

  void UpdateText();
  void UpdateProgressDisplay();
  void ButtonStage();
  void ProgressValue();

  std::int32_t _id = 0;
  ObjectRef upgradeFactoryWindow;
  Ref<Image> progressValueDisplay;
  Ref<Image> buttonUpgrade;
  std::int32_t progressFactoryValue = 0;
  Ref<Text> speedProductionDisplayText;
  Ref<Text> qtyProductionDisplayText;
  Ref<Text> priceDisplayText;
  Ref<Text> nextLevelDisplayText;
  Ref<Text> levelDisplayText;
  std::vector<Ref<ItemsCreator>> _itemsCreator;
  Ref<Wallet> _wallet;
  Ref<AudioManager> _audioManager;
  Ref<GameUI> _gameUI;

  // The machine of line _id, or none for an index the scene lacks.
  ItemsCreator* Machine();

 private:
  double Balance();
};

}  // namespace dulcora
