/*
 * Opens a hire window for one factory line and carries out the hire, paid or free. OpenWindow
 * stores the line index in _id, and the price lookup, the purchase and the hire all read it
 * afterwards, so it has to run first. A paid press takes the money and then goes through
 * AdsHireManager, the same path an ad reward takes, so both end alike. The wallet, sounds and HUD
 * are looked up once at scene start.
 */
#include "upgrades/HireFactoryManager.h"

#include <string>

#include "analytics/GAEvents.h"
#include "core/Wallet.h"
#include "host/AppContext.h"
#include "host/GameObject.h"
#include "host/Image.h"
#include "host/Scene.h"
#include "host/Text.h"
#include "monetisation/MAXReward.h"
#include "presentation/AudioManager.h"
#include "production/FactoryLineSeller.h"
#include "progression/GameUI.h"
#include "upgrades/UpgradeWindowParts.h"

namespace dulcora {

using Parts = UpgradeWindowParts;

void HireFactoryManager::Fields(FieldVisitor& f) {
  f("_id", _id);
  f("priceDisplayText", priceDisplayText);
  f("hireManagerWindow", hireManagerWindow);
  f("hireButton", hireButton);
  f("adsHireButton", adsHireButton);
  f("lineManagers", lineManagers);
  f("priceFactoryHireManager", priceFactoryHireManager);
  f("_wallet", _wallet);
  f("_audioManager", _audioManager);
  f("_gameUI", _gameUI);
}

void HireFactoryManager::Ops(OpBinder& b) {
  b("OpenWindow", &HireFactoryManager::OpenWindow);
  b("HireButton", &HireFactoryManager::HireButton);
  b("AdsHireManager", &HireFactoryManager::AdsHireManager);
  b("CloseWindow", &HireFactoryManager::CloseWindow);
  b("ButtonStage", &HireFactoryManager::ButtonStage);
}

void HireFactoryManager::OnSceneStart() {
  _audioManager = GetComponent<AudioManager>();
  _gameUI = scene().FindObjectOfType<GameUI>();
  _wallet = scene().FindObjectOfType<Wallet>();
}

void HireFactoryManager::OpenWindow(int id) {
  _id = id;
  Parts::SetText(priceDisplayText, Parts::Money(app(), Price()));
  Parts::SetShown(hireManagerWindow, true);
  // Both ways to hire are offered on every line, the first one included.
  Parts::SetShown(hireButton, true);
  Parts::SetShown(adsHireButton, true);
  Parts::Play(_audioManager, Parts::kOpenCloseClip);
  ButtonStage();
  MAXReward::ShowInterstitial();
}

void HireFactoryManager::ButtonStage() {
  GameObject* button = hireButton.get();
  if (button == nullptr) return;
  // Price gives 0 for a line missing from the list, which a balance of 0 would already cover, so
  // HasPrice is asked first to keep such a line from being marked affordable.
  Parts::MarkAffordable(_gameUI.get(), button->GetComponent<Image>(),
                        HasPrice() && Balance() >= Price());
}

void HireFactoryManager::HireButton() {
  // A line without a price in the list is not for sale.
  Wallet* wallet = _wallet.get();
  if (HasPrice() && wallet != nullptr && Parts::CanPay(app(), _gameUI.get(), *wallet, Price())) {
    // SetMoney takes a change, not a new balance: a price of 500 is passed as -500.
    wallet->SetMoney(-Price());
    AdsHireManager();
  }
  ButtonStage();
}

void HireFactoryManager::AdsHireManager() {
  // Checks against lineManagers, whose length may differ from the price list's. An index outside
  // it ends the call before the buttons are hidden or the event is sent.
  if (_id < 0 || static_cast<std::size_t>(_id) >= lineManagers.size()) return;
  if (FactoryLineSeller* line = lineManagers[static_cast<std::size_t>(_id)].get())
    line->HireManager();
  Parts::SetShown(hireButton, false);
  Parts::SetShown(adsHireButton, false);
  GAEvents::Event(app(), "Unlocked_Machines_Manager_" + std::to_string(_id), 1);
  Parts::Play(_audioManager, Parts::kUpgradeClip);
}

void HireFactoryManager::CloseWindow() {
  Parts::SetShown(hireManagerWindow, false);
  Parts::Play(_audioManager, Parts::kOpenCloseClip);
  MAXReward::ShowInterstitial();
}

// The sign is tested first because a negative index cast to size_t would become a huge number.
bool HireFactoryManager::HasPrice() const {
  return _id >= 0 && static_cast<std::size_t>(_id) < priceFactoryHireManager.size();
}

double HireFactoryManager::Price() const {
  return HasPrice() ? priceFactoryHireManager[static_cast<std::size_t>(_id)] : 0.0;
}

double HireFactoryManager::Balance() {
  Wallet* wallet = _wallet.get();
  return wallet != nullptr ? wallet->GetMoney() : 0.0;
}

}  // namespace dulcora
