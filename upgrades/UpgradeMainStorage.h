#pragma once
#include <cstdint>

#include "host/Component.h"

namespace dulcora {

class AudioManager;
class GameUI;
class Image;
class MainStorage;
class Text;
class Wallet;

// The main storage window: shows the storage's level, capacity and price and
// buys its next level. The storage does the level-up; the window takes the
// money and keeps a ten-step progress bar.
class UpgradeMainStorage final : public Component {
  DULCORA_COMPONENT(UpgradeMainStorage)
 public:
  void Fields(FieldVisitor& f) override;
  void Ops(OpBinder& b) override;
  void OnSceneStart() override;

  void OpenWindow();
  void CloseWindow();
  void UpgradeButton();
  // Unpaid: run by the buy button and by ad rewards.
  void AdsUpgrade();
  // Refreshes the window's labels, then reads the price.
  double GetPrice();
  int GetLevel();

  void UpdateText();
  void UpdateProgressDisplay();
  void ButtonStage();
  void ProgressValue();

  ObjectRef mainStorageWindow;
  Ref<Text> levelDisplayText;
  Ref<Text> maxCopacityDisplayText;
  Ref<Text> costUpgradeDisplayText;
  Ref<MainStorage> _mainStorage;
  Ref<Wallet> _wallet;
  Ref<AudioManager> _audioManager;
  Ref<GameUI> _gameUI;
  Ref<Image> progressValueDisplay;
  Ref<Image> buttonUpgrade;
  std::int32_t progressMainStorageValue = 0;
};

}  // namespace dulcora
