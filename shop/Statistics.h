#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "host/Component.h"

namespace dulcora {

class ItemsCreator;
class OpenShopLine;
class PlayerData;
class ShopLine;
class Text;

// The statistics window: income per minute, profit per buyer, production per
// minute and the time a buyer spends at the checkout, worked out from the
// first three shop lines and factory machines. The figures are taken when the
// window is opened or closed and stay as they are in between.
class Statistics final : public Component {
  DULCORA_COMPONENT(Statistics)
 public:
  // The lines and machines the figures cover.
  static constexpr int kCounted = 3;

  void Fields(FieldVisitor& f) override;
  void Ops(OpBinder& b) override;
  void OnSceneStart() override;

  void OpenCloseWindow();

  ObjectRef statisticWrapper;
  Ref<Text> totalIncomeDisplayText;
  Ref<Text> profitBuyerDisplayText;
  Ref<Text> productionDisplayText;
  Ref<Text> timeCheckoutDisplayText;
  std::vector<Ref<ShopLine>> _shopLine;
  std::vector<Ref<ItemsCreator>> _itemsCreator;
  Ref<OpenShopLine> _openShopLine;
  Ref<PlayerData> _playerData;
  bool _isOpen = false;

 private:
  void UpdateTexts();
  // A text of the locale tables, as written where there are none.
  std::string Term(std::string_view term);
};

}  // namespace dulcora
