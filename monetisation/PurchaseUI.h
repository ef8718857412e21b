#pragma once
#include <array>
#include <string>

#include "host/Component.h"
#include "host/Text.h"
#include "monetisation/Purchaser.h"

namespace dulcora {

class GameUI;

// The money-pack window: five buy buttons, their price labels, and a loading
// panel that covers the window until the store's prices are known.
class PurchaseUI final : public Component {
  DULCORA_COMPONENT(PurchaseUI)
 public:
  void Fields(FieldVisitor& f) override;
  void Ops(OpBinder& b) override;
  void OnSceneStart() override;

  void Buy_Money_099();
  void Buy_Money_299();
  void Buy_Money_499();
  void Buy_Money_999();
  void Buy_Money_1999();
  void SetPurchasePriceText(int id, std::string value);
  void DisableLoadWindow();

  Ref<Purchaser> _purchaser;
  std::array<Ref<Text>, Purchaser::kPackCount> _priceProductText;
  ObjectRef loadingWindow;
  Ref<GameUI> _gameUI;
};

}  // namespace dulcora
