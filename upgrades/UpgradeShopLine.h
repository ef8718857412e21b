#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "host/Component.h"

namespace dulcora {

class Animator;
class Image;
class ParticleSystem;
class ShopLine;
class Text;
class Wallet;

// The shop milestone panel: three slots with prices that grow with every
// purchase. Slot 0 shortens a manager time, slots 1 and 2 count toward a
// milestone of seven purchases, and slot-2 purchases unlock two sets of shop
// objects (at 7 and at 14). Everything is saved the moment it changes.
class UpgradeShopLine final : public Component {
  DULCORA_COMPONENT(UpgradeShopLine)
 public:
  static constexpr int kSlots = 3;
  // Slot-1 and slot-2 purchases per milestone.
  static constexpr std::int32_t kMilestone = 7;
  // Slot-2 purchases that unlock the first and the second set.
  static constexpr std::int32_t kFirstSet = 7;
  static constexpr std::int32_t kSecondSet = 14;
  // Each purchase multiplies the slot's price by this, in single precision.
  static constexpr float kPriceGrowth = 2.7f;
  // The manager time of a panel that has nothing saved.
  static constexpr float kManagerTimer = 5.5f;

  void Fields(FieldVisitor& f) override;
  void Ops(OpBinder& b) override;
  void OnCreate() override;
  void OnSceneStart() override;

  void UpgradeButton(int id);
  void SubUpgrade(int id);
  void UpdateText();
  void CheckShopLine();
  void UpdateSpeedManagers();
  void UpdateMarketingManagers();
  float GetManagerTimer() { return _managerTimer; }

  std::array<std::int32_t, kSlots> _levels{};
  float _managerTimer = kManagerTimer;
  float _earnMoneyCoefficient = 0.0f;
  Ref<Image> _iconInner;
  Ref<Animator> _achivAnimation;
  std::vector<Ref<Text>> _levelDisplayText;
  Ref<Text> _managerTimerDisplayText;
  std::vector<Ref<Text>> _costDisplayText;
  std::vector<std::int32_t> _costUpgrade;
  Ref<ParticleSystem> _particleManager;
  std::vector<ObjectRef> _shopLineObjects;
  std::vector<ObjectRef> _shopShowObjects;
  std::vector<ObjectRef> _shopHideObjects;
  std::vector<Ref<ShopLine>> _shopLines;
  Ref<Wallet> _wallet;
  std::int32_t _tempLevel = 0;

 private:
  void FindShopLines();
  // Shows the set's shop objects and hides what they replace.
  void Unlock(std::size_t set);
};

}  // namespace dulcora
