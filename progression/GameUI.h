#pragma once
#include "host/Component.h"

namespace dulcora {

class Text;
class Wallet;

// The heads-up display. For now it holds only what the wallet needs: the
// experience that every income adds to, and the money label that follows
// the wallet. Levels, rewards and windows join it later.
class GameUI final : public Component {
  DULCORA_COMPONENT(GameUI)
 public:
  void Fields(FieldVisitor& f) override;
  void Ops(OpBinder& b) override;
  void OnCreate() override;
  void OnSceneStart() override;

  // Adds experience and saves it.
  void SetCurrentExp(double _exp);

  Ref<Text> MoneyDisplayText;
  double _currLevelExp = 0;
  Ref<Wallet> _wallet;

 private:
  void ShowMoney(double total);
};

}  // namespace dulcora
