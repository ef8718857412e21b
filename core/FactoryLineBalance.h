#pragma once

namespace dulcora {

// One factory machine's row of the balance tables.
class FactoryLineBalance {
 public:
  FactoryLineBalance(double baseUpgradeCost, double baseUpgradeCoefficient)
      : BaseUpgradeCost(baseUpgradeCost), BaseUpgradeCoefficient(baseUpgradeCoefficient) {}

  double BaseUpgradeCost;
  double BaseUpgradeCoefficient;
};

}  // namespace dulcora
