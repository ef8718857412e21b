#include "monetisation/PurchaseUI.h"

#include "core/FormatMoneys.h"
#include "core/SaveKeys.h"
#include "host/AppContext.h"
#include "host/GameObject.h"
#include "host/Scene.h"
#include "platform/Culture.h"
#include "platform/Store.h"
#include "progression/GameUI.h"

namespace dulcora {

void PurchaseUI::Fields(FieldVisitor& f) {
  f("_purchaser", _purchaser);
  f("_priceProductText", _priceProductText);
  f("loadingWindow", loadingWindow);
  f("_gameUI", _gameUI);
}

void PurchaseUI::Ops(OpBinder& b) {
  b("Buy_Money_099", &PurchaseUI::Buy_Money_099);
  b("Buy_Money_299", &PurchaseUI::Buy_Money_299);
  b("Buy_Money_499", &PurchaseUI::Buy_Money_499);
  b("Buy_Money_999", &PurchaseUI::Buy_Money_999);
  b("Buy_Money_1999", &PurchaseUI::Buy_Money_1999);
  b("SetPurchasePriceText", &PurchaseUI::SetPurchasePriceText);
  b("DisableLoadWindow", &PurchaseUI::DisableLoadWindow);
}

void PurchaseUI::OnSceneStart() {
  _purchaser = scene().FindObjectOfType<Purchaser>();
  _gameUI = scene().FindObjectOfType<GameUI>();
  // Each pack's button says what it gives as the HUD writes money (1.5K),
  // in the run's culture; its price label sits on it.
  for (int i = 0; i < Purchaser::kPackCount; ++i) {
    Text* price = _priceProductText[static_cast<std::size_t>(i)].get();
    GameObject* button = price != nullptr ? price->gameObject().parent() : nullptr;
    if (Text* amount = button != nullptr ? button->GetComponent<Text>() : nullptr)
      amount->SetText(FormatMoneys::FormatMoney(Purchaser::PackMoney(i), *app().services().culture));
  }
  // Prices already fetched in this run (an earlier scene load) are shown at
  // once from what was saved then; otherwise the purchaser fills them in when
  // the store is ready.
  if (Purchaser::State(app()).isLoaded >= 1) {
    DisableLoadWindow();
    const Store& store = *app().services().store;
    for (int i = 0; i < Purchaser::kPackCount; ++i)
      SetPurchasePriceText(i, store.GetString(SaveKeys::PriceProductText(i)));
  }
}

void PurchaseUI::Buy_Money_099() {
  if (Purchaser* p = _purchaser.get()) p->Buy_Money_099();
}
void PurchaseUI::Buy_Money_299() {
  if (Purchaser* p = _purchaser.get()) p->Buy_Money_299();
}
void PurchaseUI::Buy_Money_499() {
  if (Purchaser* p = _purchaser.get()) p->Buy_Money_499();
}
void PurchaseUI::Buy_Money_999() {
  if (Purchaser* p = _purchaser.get()) p->Buy_Money_999();
}
void PurchaseUI::Buy_Money_1999() {
  if (Purchaser* p = _purchaser.get()) p->Buy_Money_1999();
}

void PurchaseUI::SetPurchasePriceText(int id, std::string value) {
  if (id < 0 || id >= Purchaser::kPackCount) return;
  if (Text* label = _priceProductText[static_cast<std::size_t>(id)].get())
    label->SetText(std::move(value));
}

void PurchaseUI::DisableLoadWindow() {
  if (loadingWindow) loadingWindow->SetActive(false);
}

}  // namespace dulcora
