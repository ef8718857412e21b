#pragma once

namespace dulcora {

// The experience curve: the requirement of level n is BaseExp x BaseLevelCoefficient^n.
class PlayerLevelBalance {
 public:
  PlayerLevelBalance(double baseExp, double baseLevelCoefficient)
      : BaseExp(baseExp), BaseLevelCoefficient(baseLevelCoefficient) {}

  double BaseExp;
  double BaseLevelCoefficient;
};

}  // namespace dulcora
