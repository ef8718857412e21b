#pragma once
#include <cstdint>
#include <vector>

#include "host/Component.h"
#include "host/Math.h"

namespace dulcora {

class Animator;
class AudioManager;
class Buyer;
class ShopLineBalance;
class Image;
class MainStorage;
class ParticleSystem;
class Text;
class Tutorial;
class Wallet;

// One checkout of the shop. A sale takes its duration, then pays the line's
// earning into the wallet, takes goods from the main storage, moves every
// customer one point on and floats a coin label. The player starts each sale
// with the sell control; a hired seller manager starts them by itself while
// the storage holds goods. Seller levels raise the earning and the goods per
// sale and shorten the sale.
class ShopLine final : public Component {
  DULCORA_COMPONENT(ShopLine)
 public:
  // Seller levels stop shortening the sale at this duration.
  static constexpr float kShortestSale = 1.8f;
  static constexpr float kSaleStep = 0.02f;
  // Where the coin label appears, from the seller's position.
  static constexpr Vec3 kCoinOffset{0.0f, 0.3f, -0.2f};
  static constexpr double kCoinLifetime = 1.0;
  // The sound player's clip of a completed sale.
  static constexpr int kSaleSound = 2;

  void Fields(FieldVisitor& f) override;
  void Ops(OpBinder& b) override;
  void OnCreate() override;
  void OnSceneStart() override;
  void OnFrame(float dt) override;

  void SellButton();
  double UpdateEarnMoney();
  void UpgradeSeller();
  void HireSellerManager();
  void CheckSellerManager();
  void UpgradeSpeedManager();
  // Goods one sale takes at the current seller level.
  int UseProduct();
  void SellingBefore();
  void Selling();

  int GetId() { return _id; }
  int LevelSeller() { return _levelSeller; }
  double EarnMoney() { return _earnMoney; }
  float ManagerTimer() { return _managerTimer; }
  float GetCostUpgrade() { return static_cast<float>(costUpgrade); }
  // The seller upgrade's price at a level (what costUpgrade becomes there).
  std::int32_t CostAtLevel(std::int32_t level);
  int CoastSellerManager() { return coastSellerManager; }
  float SellingManager() { return static_cast<float>(_sellingManager); }

  std::int32_t _id = 0;
  Ref<Animator> _manager;
  std::vector<Ref<Buyer>> _buyers;
  // Walking order; point 4 is the counter.
  std::vector<Vec3> _points;
  Ref<Image> _managerTimerDisplay;
  ObjectRef _coinTextPrefab;
  // The label inside the coin template, found when the scene starts.
  Ref<Text> _coinText;
  ObjectRef sellerManager;
  ObjectRef buttonSellerManager;
  std::int32_t costUpgrade = 0;
  std::int32_t coastSellerManager = 0;
  Ref<Text> _levelDisplayText;
  Ref<ParticleSystem> upgradeParticle;
  float _managerTimer = 0.0f;
  double _earnMoney = 0.0;
  float timer = 0.0f;
  float _agentSpeed = 0.0f;
  ObjectRef _clone;
  std::int32_t _sellingManager = 0;
  std::int32_t _levelSeller = 0;
  bool _isActive = false;
  bool _isTutorial = false;
  Ref<MainStorage> _mainStorage;
  Ref<Wallet> _wallet;
  Ref<AudioManager> _audioManager;
  Ref<Tutorial> _tutorial;

 private:
  int Stock();
  const ShopLineBalance& Row();
  void UpdateLevelText();
};

}  // namespace dulcora
