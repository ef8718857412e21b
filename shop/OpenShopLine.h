#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "host/Component.h"

namespace dulcora {

class ShopLine;
class Text;
class Wallet;

// Which shop lines are open. The first is open in every game; each other one
// is bought once with the buy control in its place, which then gives way to
// the line and its sell and manager controls.
class OpenShopLine final : public Component {
  DULCORA_COMPONENT(OpenShopLine)
 public:
  static constexpr int kLines = 4;

  void Fields(FieldVisitor& f) override;
  void Ops(OpBinder& b) override;
  void OnCreate() override;

  // 1 open, 0 closed (also for a number that is no line).
  int GetShopStatus(int id);
  void BuyShopLine(int id);
  void CheckLineOpened();

  std::vector<Ref<ShopLine>> _shopLines;
  std::array<std::int32_t, kLines> shopLinePreferens{};
  std::vector<std::int32_t> costBuyLine;
  std::vector<Ref<Text>> priceDisplayText;
  std::vector<ObjectRef> buyLineButton;
  std::vector<ObjectRef> sellerTapButton;
  std::vector<ObjectRef> sallerManagerButtons;
  std::vector<ObjectRef> lineManagerUI;
  Ref<Wallet> _wallet;
  // Recounted at every check.
  std::int32_t GetCountShopOpened = 0;
};

}  // namespace dulcora
