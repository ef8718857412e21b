#pragma once
#include <cstdint>
#include <vector>

#include "host/Component.h"

namespace dulcora {

class AudioManager;
class GameUI;
class Image;
class ShopLine;
class Text;
class Tutorial;
class Wallet;

// The seller upgrade window and the shop-manager window, both acting on the
// shop line last selected. The shop line owns its prices and effects; the
// windows show them, take the money and keep a ten-step progress bar per
// line. Each paid action has an unpaid twin that a watched ad runs.
class UpgradesManager final : public Component {
  DULCORA_COMPONENT(UpgradesManager)
 public:
  // The tutorial steps these windows complete.
  static constexpr int kSellerUpgradeStep = 5;
  static constexpr int kManagerHiredStep = 7;
  static constexpr int kManagerWindowStep = 8;
  // The gain shown for the next seller level.
  static constexpr double kNextLevelGain = 1.07;

  void Fields(FieldVisitor& f) override;
  void Ops(OpBinder& b) override;
  void OnSceneStart() override;

  void OpenSellerWindow(int id);
  void OpenSellerManagerWindow(int id);
  void UpgradeSeller();
  void HireManagerButton();
  void CloseWindow();
  // Unpaid: run by the paid buttons and by ad rewards, on line _id.
  void AdsUpgrade();
  void AdsHireManager();
  // Selects a line and refreshes the seller texts without showing anything.
  void SetID(int id);
  double GetPrice();
  int GetLevel();

  void UpdateTextSeller();
  void UpdateProgressDisplay();
  void ButtonStage();
  void ProgressValue();
  void TutorialFunc(int step);

  std::int32_t _id = 0;
  Ref<Wallet> _wallet;
  ObjectRef sallerUpgardeWindow;
  ObjectRef buttonHire;
  ObjectRef buttonAds;
  Ref<Image> progressValueDisplay;
  Ref<Image> buttonUpgrade;
  std::vector<Ref<ShopLine>> _shopLine;
  Ref<Text> sellerSpeedDisplayText;
  Ref<Text> sellerCoastDisplayText;
  Ref<Text> nextSellerCoastDisplayText;
  Ref<Text> priceUpgradeDisplayText;
  Ref<Text> levelDisplayText;
  double priceUpgrade = 0.0;
  double startEarnMoney = 0.0;
  std::int32_t progressManagerValue = 0;
  ObjectRef sallerManagerWindow;
  Ref<Text> priceManaderDisplayText;
  Ref<AudioManager> _audioManager;
  Ref<Tutorial> _tutorial;
  Ref<GameUI> _gameUI;

  // The shop line with index _id, or none for an index the scene lacks.
  ShopLine* Line();

 private:
  double Balance();
};

}  // namespace dulcora
