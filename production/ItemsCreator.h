#pragma once
#include <cstdint>
#include <vector>

#include "host/Component.h"
#include "host/Math.h"

namespace dulcora {

class Animator;
class Image;
class FactoryLineSeller;
class ItemTranslate;
class ParticleSystem;
class Text;
class Tutorial;
class UpgradeItems;
class Wallet;

// The factory machine at the start of a line. It makes products at the start
// of the conveyor path when tapped (or on its timer once the line has a
// manager) and owns the line's figures: level, units per product, product
// speed, creation interval and the price of the next upgrade.
class ItemsCreator final : public Component {
  DULCORA_COMPONENT(ItemsCreator)
 public:
  // Seconds between two creations by taps.
  static constexpr float kCooldown = 3.0f;
  // Speed upgrades stop changing the speeds from this level on.
  static constexpr std::int32_t kSpeedLevelLimit = 100;

  void Fields(FieldVisitor& f) override;
  void Ops(OpBinder& b) override;
  void OnCreate() override;
  void OnFrame(float dt) override;
  void OnTap() override;

  void Click();
  void UpdateSpeed();
  void UpdateItemLevel();
  int QtyUpdate();
  void UpdateCakeData();
  void HireManager();

  // A product that leaves the scene leaves the list.
  void RemoveItem(const ItemTranslate& item);

  std::int32_t QtyProduction() const { return _qtyProduction; }
  double CostUpgrade() const { return _costUpgrade; }
  // The upgrade's price at a level (what _costUpgrade becomes there); the
  // price it has for a line outside the balance table.
  double CostAtLevel(std::int32_t level);
  std::int32_t FactoryCoefQty() const { return factoryCoefQty; }
  std::int32_t LineAutomatic() const { return _lineAutomatic; }
  float CreateTimer() const { return _createTimer; }
  float LevelItem() const { return static_cast<float>(_itemLevel); }

  std::int32_t _id = 0;
  Ref<ParticleSystem> clickParticle;
  // Shown while a tap would make nothing: filled with the share of the
  // cooldown still to run, so the player sees when the next cake comes.
  Ref<Image> cooldownBar;
  Ref<ParticleSystem> upgradeParticle;
  Ref<Animator> animatorTapPlatform;
  Ref<Text> levelDisplayText;
  Ref<FactoryLineSeller> lineManager;
  std::int32_t factoryCoefQty = 1;
  float _createTimer = 3.0f;
  float _cakeSpeed = 0.005f;
  float _animationSpeed = 1.0f;
  std::vector<Ref<ItemTranslate>> ItemTranslateList;
  std::vector<ObjectRef> _cakes;
  std::vector<Vec3> _points;
  Ref<UpgradeItems> _upgradeItems;
  std::int32_t _itemLevel = 0;
  std::int32_t _qtyProduction = 0;
  Ref<Wallet> _wallet;
  Ref<Animator> _animator;
  ObjectRef _clone;
  float _timer = 0.0f;
  std::int32_t _lineAutomatic = 0;
  float _timerCakeDone = 0.0f;
  double _costUpgrade = 0.0;
  Ref<Tutorial> _tutorial;
  bool _isTutorial = false;

 private:
  void PruneRemoved();
};

}  // namespace dulcora
