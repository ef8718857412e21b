/*
 * Keeps the shop's level in the store and arranges the scene to match it. At scene start the saved
 * level is read and CheckShopLevel applies it. A purchase checks and takes the price, then joins
 * the unpaid path in AdsOpen, which raises the level, saves it and calls CheckShopLevel again.
 * What is shown follows from _shopLevel, so the level has to change before that call.
 */
#include "shop/ExpandShop.h"

#include <algorithm>

#include "core/FormatMoneys.h"
#include "core/SaveKeys.h"
#include "core/Wallet.h"
#include "host/AppContext.h"
#include "host/Button.h"
#include "host/GameObject.h"
#include "host/ParticleSystem.h"
#include "host/Scene.h"
#include "host/Text.h"
#include "monetisation/MAXReward.h"
#include "platform/Localization.h"
#include "platform/Store.h"

namespace dulcora {

namespace {

// What the price labels read once there is no further level to buy.
constexpr std::string_view kNoFurtherLevel = "Max";


}  // namespace

void ExpandShop::Fields(FieldVisitor& f) {
  f("_shopLevel", _shopLevel);
  f("shopDetails", shopDetails);
  f("priceDisplayText", priceDisplayText);
  f("priceWorldSpaceButtonText", priceWorldSpaceButtonText);
  f("expandShopWindow", expandShopWindow);
  f("worldSpaceButton", worldSpaceButton);
  f("worldSpaceButtonPosition", worldSpaceButtonPosition);
  f("_button", _button);
  f("wallTransform", wallTransform);
  f("dustWall", dustWall);
  f("adsButton", adsButton);
  f("isOpen", isOpen);
  f("_wallet", _wallet);
}

void ExpandShop::Ops(OpBinder& b) {
  b("OpenWindow", &ExpandShop::OpenWindow);
  b("BuyExpandShopButton", &ExpandShop::BuyExpandShopButton);
  b("AdsOpen", &ExpandShop::AdsOpen);
  b("CheckShopLevel", &ExpandShop::CheckShopLevel);
}

void ExpandShop::OnSceneStart() {
  _wallet = scene().FindObjectOfType<Wallet>();
  // A saved level outside 0..3 was not written by the game; arrange the
  // nearest real one.
  _shopLevel =
      std::clamp(app().services().store->GetInt(SaveKeys::ExpandShopLevel()), 0, kTopLevel);
  CheckShopLevel();
}

// The entry at index n holds the price of reaching level n, so level 1 gives entry 2. The result
// is null at the top level and also when the list is too short.
const ExpandShopDetails* ExpandShop::Next() const {
  if (_shopLevel < 0 || _shopLevel >= kTopLevel) return nullptr;
  const auto next = static_cast<std::size_t>(_shopLevel) + 1;
  return next < shopDetails.size() ? &shopDetails[next] : nullptr;
}

// Sets the scene from the level instead of stepping it, so it can be run again without adding up.
// At level 2, for example, the wall's x is 1.8 - 2 = -0.2.
void ExpandShop::CheckShopLevel() {
  const std::int32_t level = std::clamp(_shopLevel, 0, kTopLevel);
  const auto entry = static_cast<std::size_t>(level);
  if (level >= kTopLevel) {
    if (Button* buy = _button.get()) buy->SetInteractable(false);
    Show(worldSpaceButton, false);
    Show(adsButton, false);
  } else if (GameObject* button = worldSpaceButton.get();
             button != nullptr && entry < worldSpaceButtonPosition.size()) {
    button->SetLocalPosition(worldSpaceButtonPosition[entry]);
  }

  const ExpandShopDetails* next = Next();
  const std::string price = next != nullptr
                                ? FormatMoneys::FormatMoney(next->price, *app().services().culture)
                                : app().services().localization->Term(kNoFurtherLevel);
  if (Text* label = priceDisplayText.get()) label->SetText(price);
  if (Text* label = priceWorldSpaceButtonText.get()) label->SetText(price);

  // Single precision, as the wall has always been placed.
  if (GameObject* wall = wallTransform.get())
    wall->SetLocalPosition({kWallStart - static_cast<float>(level), 0.0f, 0.0f});

  // All floors go off first, so that just the current one is left on; a level without an entry
  // shows none.
  for (const ExpandShopDetails& details : shopDetails) Show(details.Floor, false);
  if (entry < shopDetails.size()) Show(shopDetails[entry].Floor, true);

  const Store& store = *app().services().store;
  // Runs up to and including the current level, since a loaded game must reveal the earlier areas
  // too and not just the newest.
  for (std::size_t i = 0; i <= entry && i < shopDetails.size(); ++i) {
    const ExpandShopDetails& details = shopDetails[i];
    // An entry without an area is skipped whole, its buy control and signs included.
    if (!details.ShopDetails) continue;
    Show(details.ShopDetails, true);
    if (store.GetInt(SaveKeys::ShopLinePreferens(static_cast<int>(i))) <= 0)
      Show(details.UIButton, true);
    Show(details.SaleTablet, false);
    Show(details.UISaleTablet, false);
  }
}

void ExpandShop::BuyExpandShopButton() {
  const ExpandShopDetails* next = Next();
  Wallet* wallet = _wallet.get();
  if (next == nullptr || wallet == nullptr) return;
  const double price = next->price;
  if (wallet->GetMoney() < price) return;
  // SetMoney takes a change to the balance, not a new balance, hence the minus sign.
  wallet->SetMoney(-price);
  AdsOpen();
}

void ExpandShop::AdsOpen() {
  // Past the top level there is nothing to reveal; a reward that arrives
  // there changes nothing.
  if (_shopLevel >= kTopLevel) return;
  _shopLevel += 1;
  app().services().store->SetInt(SaveKeys::ExpandShopLevel(), _shopLevel);
  if (ParticleSystem* dust = dustWall.get()) dust->Play();
  CheckShopLevel();
}

void ExpandShop::OpenWindow() {
  // The same call opens and closes the window, and the interstitial is requested either way.
  isOpen = !isOpen;
  Show(expandShopWindow, isOpen);
  MAXReward::ShowInterstitial();
}

}  // namespace dulcora
