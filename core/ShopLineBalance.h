#pragma once
#include <cstdint>

namespace dulcora {

// One shop line's row of the balance tables: income and seller upgrade cost
// bases, and how many products one sale takes.
class ShopLineBalance {
 public:
  ShopLineBalance(double baseIncome, double baseUpgradeCost, std::int32_t useProduct,
                  float baseCoefficientProduct)
      : BaseIncome(baseIncome),
        BaseUpgradeCost(baseUpgradeCost),
        UseProduct(useProduct),
        BaseCoefficientProduct(baseCoefficientProduct) {}

  double BaseIncome;
  double BaseUpgradeCost;
  std::int32_t UseProduct;
  // Single precision on purpose: the products per sale are computed from it.
  float BaseCoefficientProduct;
};

}  // namespace dulcora
