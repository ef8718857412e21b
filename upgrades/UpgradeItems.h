#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "host/Component.h"

namespace dulcora {

class Animator;
class Image;
class ItemsCreator;
class Text;
class Wallet;

// A factory line's product milestone panel: three slots, each with a price
// that grows with every purchase. Slot 0 levels up the line's machine, slot 1
// counts toward a milestone of three purchases that raises the machine's
// level, and slots 1 and 2 raise an earnings coefficient. Everything is
// saved the moment it changes.
class UpgradeItems final : public Component {
  DULCORA_COMPONENT(UpgradeItems)
 public:
  static constexpr int kSlots = 3;
  // Slot-1 purchases per milestone.
  static constexpr std::int32_t kMilestone = 3;
  // Each purchase multiplies the slot's price by this, in single precision.
  static constexpr float kPriceGrowth = 2.8f;

  void Fields(FieldVisitor& f) override;
  void Ops(OpBinder& b) override;
  void OnCreate() override;

  void UpgradeButton(int id);
  void SubUpgrade(int id);
  void UpdateText();

  std::int32_t _id = 0;
  std::array<std::int32_t, kSlots> _levels{};
  std::vector<std::int32_t> _costUpgrade;
  Ref<Animator> _achivAnimation;
  std::vector<Ref<Text>> _levelDisplayText;
  std::vector<Ref<Text>> _costDisplayText;
  Ref<ItemsCreator> _itemsCreator;
  Ref<Image> _itemIconProgress;
  Ref<Wallet> _wallet;
  std::int32_t _itemLevelTemp = 0;
  float _earnMoneyCoefficient = 0.0f;
};

}  // namespace dulcora
