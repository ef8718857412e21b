#pragma once
#include <cstdint>

namespace dulcora {

// One delivery truck's row of the balance tables.
class CarStorageBalance {
 public:
  CarStorageBalance(double baseUpgradeCost, double baseUpgradeCoefficient,
                    std::int32_t baseCarStorage)
      : BaseUpgradeCost(baseUpgradeCost),
        BaseUpgradeCoefficient(baseUpgradeCoefficient),
        BaseCarStorage(baseCarStorage) {}

  double BaseUpgradeCost;
  double BaseUpgradeCoefficient;
  // The capacity of a truck that has none saved yet.
  std::int32_t BaseCarStorage;
};

}  // namespace dulcora
