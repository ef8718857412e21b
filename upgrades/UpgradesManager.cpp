/*
 * Runs the seller upgrade window and the manager hiring window for one selected shop line at a
 * time. Opening a window stores the line's index in _id, and the later steps find the line, its
 * save keys and its prices through that index. A paid action checks the wallet, takes the money
 * and then calls its unpaid counterpart, which changes the line and refreshes the display. The
 * seller price is cached in priceUpgrade when the texts are refreshed, so the refresh has to come
 * before the button is judged or a purchase is charged.
 */
#include "upgrades/UpgradesManager.h"

#include <string>

#include "analytics/GAEvents.h"
#include "core/SaveKeys.h"
#include "core/Wallet.h"
#include "host/AppContext.h"
#include "host/Image.h"
#include "host/Scene.h"
#include "host/Text.h"
#include "monetisation/MAXReward.h"
#include "platform/Store.h"
#include "presentation/AudioManager.h"
#include "progression/GameUI.h"
#include "progression/Tutorial.h"
#include "shop/ShopLine.h"
#include "upgrades/UpgradeWindowParts.h"

namespace dulcora {

using Parts = UpgradeWindowParts;

void UpgradesManager::Fields(FieldVisitor& f) {
  f("_id", _id);
  f("_wallet", _wallet);
  f("sallerUpgardeWindow", sallerUpgardeWindow);
  f("buttonHire", buttonHire);
  f("buttonAds", buttonAds);
  f("progressValueDisplay", progressValueDisplay);
  f("buttonUpgrade", buttonUpgrade);
  f("_shopLine", _shopLine);
  f("sellerSpeedDisplayText", sellerSpeedDisplayText);
  f("sellerCoastDisplayText", sellerCoastDisplayText);
  f("nextSellerCoastDisplayText", nextSellerCoastDisplayText);
  f("priceUpgradeDisplayText", priceUpgradeDisplayText);
  f("levelDisplayText", levelDisplayText);
  f("priceUpgrade", priceUpgrade);
  f("startEarnMoney", startEarnMoney);
  f("progressManagerValue", progressManagerValue);
  f("sallerManagerWindow", sallerManagerWindow);
  f("priceManaderDisplayText", priceManaderDisplayText);
  f("_audioManager", _audioManager);
  f("_tutorial", _tutorial);
  f("_gameUI", _gameUI);
}

void UpgradesManager::Ops(OpBinder& b) {
  b("OpenSellerWindow", &UpgradesManager::OpenSellerWindow);
  b("OpenSellerManagerWindow", &UpgradesManager::OpenSellerManagerWindow);
  b("UpgradeSeller", &UpgradesManager::UpgradeSeller);
  b("HireManagerButton", &UpgradesManager::HireManagerButton);
  b("CloseWindow", &UpgradesManager::CloseWindow);
  b("AdsUpgrade", &UpgradesManager::AdsUpgrade);
  b("AdsHireManager", &UpgradesManager::AdsHireManager);
  b("SetID", &UpgradesManager::SetID);
  b("GetPrice", &UpgradesManager::GetPrice);
  b("GetLevel", &UpgradesManager::GetLevel);
  b("UpdateTextSeller", &UpgradesManager::UpdateTextSeller);
  b("UpdateProgressDisplay", &UpgradesManager::UpdateProgressDisplay);
  b("ButtonStage", &UpgradesManager::ButtonStage);
  b("ProgressValue", &UpgradesManager::ProgressValue);
  b("TutorialFunc", &UpgradesManager::TutorialFunc);
}

// The audio manager is looked up through this component, while the wallet, HUD and tutorial are
// searched for in the whole scene. The results replace whatever the four fields held before.
void UpgradesManager::OnSceneStart() {
  _audioManager = GetComponent<AudioManager>();
  _wallet = scene().FindObjectOfType<Wallet>();
  _gameUI = scene().FindObjectOfType<GameUI>();
  _tutorial = scene().FindObjectOfType<Tutorial>();
}

// The index is set first because the save key and the line lookup both depend on it. The texts
// come before ButtonStage, which compares the balance with the price they cache.
void UpgradesManager::OpenSellerWindow(int id) {
  _id = id;
  progressManagerValue = app().services().store->GetInt(SaveKeys::ProgressManagerValue(_id));
  UpdateTextSeller();
  Parts::SetShown(sallerUpgardeWindow, true);
  Parts::Play(_audioManager, Parts::kOpenCloseClip);
  UpdateProgressDisplay();
  ButtonStage();
  MAXReward::ShowInterstitial();
}

// Besides writing the labels, this refreshes priceUpgrade and startEarnMoney from the selected
// line. It has to run again after a change of line or level, since UpgradeSeller charges the
// cached price.
void UpgradesManager::UpdateTextSeller() {
  ShopLine* line = Line();
  if (line == nullptr) return;
  AppContext& a = app();
  priceUpgrade = static_cast<double>(line->GetCostUpgrade());
  startEarnMoney = line->EarnMoney();
  // The sale duration as the shop line last saved it.
  const float saleSeconds = a.services().store->GetFloat(SaveKeys::ManagerTimer(_id));
  Parts::SetText(sellerSpeedDisplayText, Parts::Fixed(a, saleSeconds, 2) + " " + Parts::Term(a, "sec"));
  Parts::SetText(sellerCoastDisplayText, Parts::Money(a, startEarnMoney));
  Parts::SetText(priceUpgradeDisplayText, Parts::Money(a, priceUpgrade));
  // Levels are stored from 0 and shown from 1. Widening to 64 bits before adding keeps the sum
  // from overflowing at the top of the int range.
  Parts::SetText(levelDisplayText,
                 Parts::LevelText(a, static_cast<std::int64_t>(line->LevelSeller()) + 1));
  // A rounder promise than the line's own growth per level.
  Parts::SetText(nextSellerCoastDisplayText,
                 Parts::Fixed(a, startEarnMoney * kNextLevelGain - startEarnMoney, 1));
}

// Asks the line directly instead of using the cached priceUpgrade, and gives 0 when no line is
// selected.
double UpgradesManager::GetPrice() {
  ShopLine* line = Line();
  return line != nullptr ? static_cast<double>(line->GetCostUpgrade()) : 0.0;
}

// Counts from 1 like the label, so 0 can only mean that there is no line, as long as stored levels
// are not negative.
int UpgradesManager::GetLevel() {
  ShopLine* line = Line();
  if (line == nullptr) return 0;
  return Parts::Incremented(line->LevelSeller());
}

void UpgradesManager::UpdateProgressDisplay() {
  Parts::ShowProgress(progressValueDisplay.get(), progressManagerValue);
}

void UpgradesManager::ButtonStage() {
  Parts::MarkAffordable(_gameUI.get(), buttonUpgrade.get(), Balance() >= priceUpgrade);
}

// Moves the bar one step and saves it under the selected line's key. From 9 the counter returns to
// 0, so the tenth upgrade empties the bar.
void UpgradesManager::ProgressValue() {
  progressManagerValue = Parts::NextProgress(progressManagerValue);
  UpdateProgressDisplay();
  app().services().store->SetInt(SaveKeys::ProgressManagerValue(_id), progressManagerValue);
}

void UpgradesManager::UpgradeSeller() {
  Wallet* wallet = _wallet.get();
  if (wallet == nullptr || !Parts::CanPay(app(), _gameUI.get(), *wallet, priceUpgrade)) return;
  // The money is taken before AdsUpgrade because that call refreshes priceUpgrade to the next
  // level's price. In the reverse order the player would be charged for the level after this one.
  wallet->SetMoney(-priceUpgrade);
  AdsUpgrade();
  TutorialFunc(kSellerUpgradeStep);
  ButtonStage();
}

// The line is upgraded first, so that the texts read its new level and price and ButtonStage then
// judges the balance against that new price.
void UpgradesManager::AdsUpgrade() {
  ShopLine* line = Line();
  if (line == nullptr) return;
  line->UpgradeSeller();
  UpdateTextSeller();
  Parts::Play(_audioManager, Parts::kUpgradeClip);
  ProgressValue();
  ButtonStage();
}

void UpgradesManager::OpenSellerManagerWindow(int id) {
  _id = id;
  // Both windows' lines share these buttons, and AdsHireManager hides them after a hire, so they
  // have to be shown again for the next line opened.
  Parts::SetShown(buttonHire, true);
  // The first line's manager is sold for money only.
  if (id != 0) {
    Parts::SetShown(buttonAds, true);
    MAXReward::ShowInterstitial();
  } else {
    Parts::SetShown(buttonAds, false);
  }
  if (ShopLine* line = Line())
    Parts::SetText(priceManaderDisplayText, Parts::Price(app(), line->CoastSellerManager()));
  Parts::SetShown(sallerManagerWindow, true);
  Parts::Play(_audioManager, Parts::kOpenCloseClip);
  UpdateProgressDisplay();
  TutorialFunc(kManagerWindowStep);
  ButtonStage();
}

// Line and wallet are both checked before any payment. The price is read from the line at the
// moment of the press, and a free manager passes the check even with an empty wallet.
void UpgradesManager::HireManagerButton() {
  ShopLine* line = Line();
  Wallet* wallet = _wallet.get();
  if (line == nullptr || wallet == nullptr) return;
  const double price = line->CoastSellerManager();
  if (!Parts::CanPay(app(), _gameUI.get(), *wallet, price)) return;
  wallet->SetMoney(-price);
  AdsHireManager();
  TutorialFunc(kManagerHiredStep);
}

void UpgradesManager::AdsHireManager() {
  ShopLine* line = Line();
  if (line == nullptr) return;
  Parts::SetShown(buttonAds, false);
  Parts::SetShown(buttonHire, false);
  line->HireSellerManager();
  Parts::Play(_audioManager, Parts::kUpgradeClip);
  GAEvents::Event(app(), "Unlocked_Shop_Manager_" + std::to_string(_id), 1);
}

void UpgradesManager::SetID(int id) {
  _id = id;
  UpdateTextSeller();
}

// Hides both windows, so either one can use the same close action without saying which of them is
// open.
void UpgradesManager::CloseWindow() {
  Parts::SetShown(sallerUpgardeWindow, false);
  Parts::SetShown(sallerManagerWindow, false);
  Parts::Play(_audioManager, Parts::kOpenCloseClip);
  MAXReward::ShowInterstitial();
}

// Acts only when the tutorial stands at exactly this step, so the same action done earlier or
// later leaves the tutorial where it is.
void UpgradesManager::TutorialFunc(int step) {
  Tutorial* tutorial = _tutorial.get();
  if (tutorial != nullptr && tutorial->TutorialStep() == step) tutorial->SetStep();
}

// Gives null for an index outside the list and also for an entry whose reference does not resolve,
// so callers have to test the result.
ShopLine* UpgradesManager::Line() {
  if (_id < 0 || static_cast<std::size_t>(_id) >= _shopLine.size()) return nullptr;
  return _shopLine[static_cast<std::size_t>(_id)].get();
}

// A missing wallet counts as an empty one, so the button can then look affordable only for a price
// of 0 or less.
double UpgradesManager::Balance() {
  Wallet* wallet = _wallet.get();
  return wallet != nullptr ? wallet->GetMoney() : 0.0;
}

}  // namespace dulcora
