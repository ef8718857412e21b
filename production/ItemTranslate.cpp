#include "production/ItemTranslate.h"

#include "host/GameObject.h"
#include "production/FactoryLineSeller.h"
#include "production/ItemsCreator.h"
#include "upgrades/UpgradeItems.h"

namespace dulcora {

void ItemTranslate::Fields(FieldVisitor& f) {
  f("PointsPosition", PointsPosition);
  f("_pointCounter", _pointCounter);
  f("speed", speed);
  f("_upgradeItems", _upgradeItems);
  f("Qty", Qty);
  f("_LineManager", _LineManager);
  f("_ItemsCreator", _ItemsCreator);
  f("isActive", isActive);
}

bool ItemTranslate::LineIsAutomatic() const {
  const ItemsCreator* creator = _ItemsCreator.get();
  return creator != nullptr && creator->_lineAutomatic > 0;
}

void ItemTranslate::OnSceneStart() {
  if (LineIsAutomatic()) speed = kAutomaticSpeed;
}

void ItemTranslate::OnPhysicsStep(float) {
  if (isActive && !LineIsAutomatic()) return;
  if (PointsPosition.empty()) return;
  // A path laid out too short leaves the product where it is rather than
  // reading past the end.
  if (_pointCounter < 0 || static_cast<std::size_t>(_pointCounter) >= PointsPosition.size()) return;
  const Vec3 position = gameObject().position();
  const Vec3 toTarget = PointsPosition[static_cast<std::size_t>(_pointCounter)] - position;
  const float length = toTarget.Length();
  if (length == 0.0f) return;
  // A fixed step along the direction, not scaled by the step's duration.
  gameObject().SetPosition(position + toTarget * (speed / length));
}

}  // namespace dulcora
