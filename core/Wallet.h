#pragma once
#include "core/DoubleEvent.h"
#include "host/Component.h"

namespace dulcora {

// The player's money. Every income and expense goes through SetMoney, which
// saves the balance and tells the listeners at once.
class Wallet final : public Component {
  DULCORA_COMPONENT(Wallet)
 public:
  void Fields(FieldVisitor& f) override;
  void Ops(OpBinder& b) override;
  void OnCreate() override;

  double GetMoney() { return _money; }
  // Adds a signed amount: save, raise MoneyChange, and only an income (above
  // 0) counts as experience. It does not check the balance; buyers compare
  // GetMoney() with the price first.
  void SetMoney(double amount);
  void SaveMoney();

  double _money = 0;
  // Part of the wallet's own data, so it exists before any creation step and
  // the HUD can subscribe in its own.
  DoubleEvent MoneyChange;
  // The HUD, reached by its type name and its operation so that the wallet
  // does not depend on the interface code.
  ObjectRef _gameUI;
};

}  // namespace dulcora
