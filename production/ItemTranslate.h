#pragma once
#include <cstdint>
#include <vector>

#include "host/Component.h"
#include "host/Math.h"

namespace dulcora {

class FactoryLineSeller;
class ItemsCreator;
class UpgradeItems;

// Moves a product along its line's conveyor path, a fixed distance per
// physics step toward the point it targets. The machine hands over the path,
// the speed, the units and the owner; the product kinds (Item, ItemCandy)
// decide where it stops and what it delivers.
class ItemTranslate final : public Component {
  DULCORA_COMPONENT(ItemTranslate)
 public:
  // The speed every product made on an automatic line starts with, whatever
  // the machine's own speed level.
  static constexpr float kAutomaticSpeed = 0.005f;

  void Fields(FieldVisitor& f) override;
  void OnSceneStart() override;
  void OnPhysicsStep(float dt) override;

  // The owner has a manager; without an owner the product counts as manual.
  bool LineIsAutomatic() const;

  std::vector<Vec3> PointsPosition;
  std::int32_t _pointCounter = 0;
  float speed = 0.0f;
  Ref<UpgradeItems> _upgradeItems;
  std::int32_t Qty = 0;
  Ref<FactoryLineSeller> _LineManager;
  Ref<ItemsCreator> _ItemsCreator;
  // Waiting at a point for the next tap; holds the product back only on a
  // manual line.
  bool isActive = true;
};

}  // namespace dulcora
