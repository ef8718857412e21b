/*
 * Loads which shop lines are open, fills in their prices and sells the closed ones.
 * shopLinePreferens is the working copy of the saved status: OnCreate fills it, BuyShopLine
 * updates both, and CheckLineOpened turns it into what the scene shows. The scene lists run
 * parallel by line index, and a control missing from its list is passed over.
 */
#include "shop/OpenShopLine.h"

#include <string>

#include "analytics/GAEvents.h"
#include "core/FormatMoneys.h"
#include "core/SaveKeys.h"
#include "core/Wallet.h"
#include "host/AppContext.h"
#include "host/GameObject.h"
#include "host/Scene.h"
#include "host/Text.h"
#include "platform/Log.h"
#include "platform/Store.h"
#include "progression/GameUI.h"
#include "shop/ShopLine.h"
#include "upgrades/UpgradeWindowParts.h"

namespace dulcora {

namespace {


void Show(const std::vector<ObjectRef>& list, std::size_t i, bool shown) {
  if (i < list.size())
    if (GameObject* o = list[i].get()) o->SetActive(shown);
}

}  // namespace

void OpenShopLine::Fields(FieldVisitor& f) {
  f("_shopLines", _shopLines);
  f("shopLinePreferens", shopLinePreferens);
  f("costBuyLine", costBuyLine);
  f("priceDisplayText", priceDisplayText);
  f("buyLineButton", buyLineButton);
  f("sellerTapButton", sellerTapButton);
  f("sallerManagerButtons", sallerManagerButtons);
  f("lineManagerUI", lineManagerUI);
  f("_wallet", _wallet);
  f("GetCountShopOpened", GetCountShopOpened);
}

void OpenShopLine::Ops(OpBinder& b) {
  b("GetShopStatus", &OpenShopLine::GetShopStatus);
  b("BuyShopLine", &OpenShopLine::BuyShopLine);
  b("CheckLineOpened", &OpenShopLine::CheckLineOpened);
}

void OpenShopLine::OnCreate() {
  Store& store = *app().services().store;
  // The first line is open in every game, old saves included.
  store.SetInt(SaveKeys::ShopLinePreferens(0), 1);
  _wallet = scene().FindObjectOfType<Wallet>();
  const Culture& culture = *app().services().culture;
  for (int i = 0; i < kLines; ++i) {
    const auto entry = static_cast<std::size_t>(i);
    shopLinePreferens[entry] = store.GetInt(SaveKeys::ShopLinePreferens(i));
    if (Text* price = At(priceDisplayText, entry); price != nullptr && entry < costBuyLine.size())
      price->SetText(FormatMoneys::FormatMoney(costBuyLine[entry], culture));
  }
  CheckLineOpened();
}

int OpenShopLine::GetShopStatus(int id) {
  if (id < 0 || id >= kLines) return 0;
  return shopLinePreferens[static_cast<std::size_t>(id)];
}

void OpenShopLine::CheckLineOpened() {
  GetCountShopOpened = 0;
  for (std::size_t i = 0; i < shopLinePreferens.size(); ++i) {
    if (shopLinePreferens[i] <= 0) continue;
    Show(buyLineButton, i, false);
    Show(sellerTapButton, i, true);
    ShopLine* line = At(_shopLines, i);
    if (line != nullptr) line->gameObject().SetActive(true);
    Show(sallerManagerButtons, i, true);
    Show(lineManagerUI, i, true);
    // Comes after the controls are shown, so that a hire button hidden here for a line with a
    // manager stays hidden even if it is among them.
    if (line != nullptr) line->CheckSellerManager();
    GetCountShopOpened += 1;
  }
  if (Log* log = app().services().log)
    log->Write("SHOP LINES" + std::to_string(GetCountShopOpened));
}

void OpenShopLine::BuyShopLine(int id) {
  // Only lines the status list can hold can be bought; anything else would
  // take the money for nothing.
  if (id < 0 || id >= kLines || static_cast<std::size_t>(id) >= costBuyLine.size()) return;
  Wallet* wallet = _wallet.get();
  if (wallet == nullptr) return;
  const double price = costBuyLine[static_cast<std::size_t>(id)];
  // Too little money is told on the HUD, as the upgrade windows' buys are.
  if (!UpgradeWindowParts::CanPay(app(), scene().FindObjectOfType<GameUI>(), *wallet, price))
    return;
  wallet->SetMoney(-price);
  // The array and the store change together, and before CheckLineOpened, which takes the status
  // from the array alone.
  shopLinePreferens[static_cast<std::size_t>(id)] = 1;
  app().services().store->SetInt(SaveKeys::ShopLinePreferens(id), 1);
  GAEvents::Event(app(), "Unlocked_shop_seller_" + std::to_string(id), 1);
  CheckLineOpened();
}

}  // namespace dulcora
