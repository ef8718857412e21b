#pragma once
#include <cstdint>
#include <vector>

#include "host/Component.h"

namespace dulcora {

class AudioManager;
class CarStorage;
class GameUI;
class Image;
class Text;
class Wallet;

// The truck window: shows the truck of line _id (level, capacity, round-trip
// time and price) and buys its next level: one more place and a shorter
// trip. The truck does the level-up; the window takes the money and keeps a
// ten-step progress bar per truck.
class CarStorageUpgrade final : public Component {
  DULCORA_COMPONENT(CarStorageUpgrade)
 public:
  // Places added by one upgrade.
  static constexpr int kPlacesPerUpgrade = 1;

  void Fields(FieldVisitor& f) override;
  void Ops(OpBinder& b) override;
  void OnSceneStart() override;

  void OpenCaerUpgradeWindow(int id);
  void CloseWindow();
  void UpgradeStorage();
  // Unpaid: run by the buy button and by ad rewards, on line _id.
  void UpgradeAds();
  double GetPrice();
  int GetLevel();
  void SetID(int id) { _id = id; }

  void UpdateText();
  void UpdateProgressDisplay();
  void ButtonStage();
  void ProgressValue();

  std::int32_t _id = 0;
  ObjectRef upgradeWindow;
  Ref<Image> progressValueDisplay;
  Ref<Text> _levelDisplayText;
  Ref<Text> _carStorageVolume;
  Ref<Text> _carStorageTimer;
  Ref<Text> _coastDisplayText;
  Ref<Image> buttonUpgrade;
  std::vector<Ref<CarStorage>> car;
  Ref<Wallet> _wallet;
  Ref<GameUI> _gameUI;
  Ref<AudioManager> _audioManager;
  std::int32_t progressCarValue = 0;

  // The truck of line _id, or none for an index the scene lacks.
  CarStorage* Truck();

 private:
  double Balance();
};

}  // namespace dulcora
