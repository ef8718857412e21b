/*
 * Sells truck level-ups through a window that works on one truck at a time, the one _id picks from
 * the car list. Opening the window sets _id, loads the saved progress and refreshes the texts, bar
 * and button picture. A paid purchase enters at UpgradeStorage, which checks and takes the price
 * and then hands over to UpgradeAds, the step that levels up the truck and redraws the window.
 */
#include "upgrades/CarStorageUpgrade.h"

#include <string>

#include "core/SaveKeys.h"
#include "core/Wallet.h"
#include "host/AppContext.h"
#include "host/Image.h"
#include "host/Scene.h"
#include "host/Text.h"
#include "logistics/CarStorage.h"
#include "monetisation/MAXReward.h"
#include "platform/Store.h"
#include "presentation/AudioManager.h"
#include "progression/GameUI.h"
#include "upgrades/UpgradeWindowParts.h"

namespace dulcora {

using Parts = UpgradeWindowParts;

void CarStorageUpgrade::Fields(FieldVisitor& f) {
  f("_id", _id);
  f("upgradeWindow", upgradeWindow);
  f("progressValueDisplay", progressValueDisplay);
  f("_levelDisplayText", _levelDisplayText);
  f("_carStorageVolume", _carStorageVolume);
  f("_carStorageTimer", _carStorageTimer);
  f("_coastDisplayText", _coastDisplayText);
  f("buttonUpgrade", buttonUpgrade);
  f("car", car);
  f("_wallet", _wallet);
  f("_gameUI", _gameUI);
  f("_audioManager", _audioManager);
  f("progressCarValue", progressCarValue);
}

void CarStorageUpgrade::Ops(OpBinder& b) {
  b("OpenCaerUpgradeWindow", &CarStorageUpgrade::OpenCaerUpgradeWindow);
  b("CloseWindow", &CarStorageUpgrade::CloseWindow);
  b("UpgradeStorage", &CarStorageUpgrade::UpgradeStorage);
  b("UpgradeAds", &CarStorageUpgrade::UpgradeAds);
  b("GetPrice", &CarStorageUpgrade::GetPrice);
  b("GetLevel", &CarStorageUpgrade::GetLevel);
  b("SetID", &CarStorageUpgrade::SetID);
  b("UpdateText", &CarStorageUpgrade::UpdateText);
  b("UpdateProgressDisplay", &CarStorageUpgrade::UpdateProgressDisplay);
  b("ButtonStage", &CarStorageUpgrade::ButtonStage);
  b("ProgressValue", &CarStorageUpgrade::ProgressValue);
}

void CarStorageUpgrade::OnSceneStart() {
  _audioManager = GetComponent<AudioManager>();
  _gameUI = scene().FindObjectOfType<GameUI>();
  _wallet = scene().FindObjectOfType<Wallet>();
  // The window is ready for the first truck before it is ever opened.
  UpdateText();
}

// _id is set first, since the save key, the texts and the price all follow it.
void CarStorageUpgrade::OpenCaerUpgradeWindow(int id) {
  _id = id;
  // The field may still hold the value of the truck shown before, so it is loaded before the bar
  // is drawn.
  progressCarValue = app().services().store->GetInt(SaveKeys::ProgressCarValue(_id));
  UpdateProgressDisplay();
  UpdateText();
  Parts::SetShown(upgradeWindow, true);
  Parts::Play(_audioManager, Parts::kOpenCloseClip);
  ButtonStage();
  MAXReward::ShowInterstitial();
}

// Without a truck the texts keep what they last showed.
void CarStorageUpgrade::UpdateText() {
  CarStorage* truck = Truck();
  if (truck == nullptr) return;
  AppContext& a = app();
  // Levels count from 0 and are shown from 1. Widening to 64 bits keeps the + 1 from overflowing
  // at the largest level.
  Parts::SetText(_levelDisplayText,
                 Parts::LevelText(a, static_cast<std::int64_t>(truck->GetCarLevel()) + 1));
  Parts::SetText(_carStorageVolume, std::to_string(truck->GetGeneralStorage()));
  Parts::SetText(_carStorageTimer, Parts::Fixed(a, truck->SecondsForCycle(), 2) + Parts::Term(a, "sec"));
  Parts::SetText(_coastDisplayText, Parts::Money(a, truck->CostUpgrade()));
}

void CarStorageUpgrade::UpdateProgressDisplay() {
  Parts::ShowProgress(progressValueDisplay.get(), progressCarValue);
}

void CarStorageUpgrade::ButtonStage() {
  Parts::MarkAffordable(_gameUI.get(), buttonUpgrade.get(), Balance() >= GetPrice());
}

void CarStorageUpgrade::ProgressValue() {
  progressCarValue = Parts::NextProgress(progressCarValue);
  UpdateProgressDisplay();
  // Saved at every step, because the next opening reads the progress back from the store.
  app().services().store->SetInt(SaveKeys::ProgressCarValue(_id), progressCarValue);
}

void CarStorageUpgrade::UpgradeStorage() {
  CarStorage* truck = Truck();
  Wallet* wallet = _wallet.get();
  if (truck == nullptr || wallet == nullptr) return;
  // The check and the charge share this one value. UpgradeAds, which moves the truck on to its
  // next price, runs only after both.
  const double price = truck->CostUpgrade();
  if (!Parts::CanPay(app(), _gameUI.get(), *wallet, price)) return;
  // SetMoney takes a change to the balance, not a new balance, hence the minus sign.
  wallet->SetMoney(-price);
  UpgradeAds();
  MAXReward::ShowInterstitial();
}

// On the paid path the money is already gone when ButtonStage runs: with 100 in the wallet and a
// price of 60, it compares 40 with 60.
void CarStorageUpgrade::UpgradeAds() {
  CarStorage* truck = Truck();
  if (truck == nullptr) return;
  // The picture is judged before the upgrade, against the old price; the
  // next opening corrects it.
  ButtonStage();
  truck->UpgardeStorage(kPlacesPerUpgrade);
  // Comes after the level-up so that the texts show the new level and the next price.
  UpdateText();
  Parts::Play(_audioManager, Parts::kUpgradeClip);
  ProgressValue();
}

void CarStorageUpgrade::CloseWindow() {
  Parts::SetShown(upgradeWindow, false);
  Parts::Play(_audioManager, Parts::kOpenCloseClip);
  MAXReward::ShowInterstitial();
}

// Without a truck the price is 0, which any balance from 0 up covers, so UpgradeStorage tests the
// truck itself before charging.
double CarStorageUpgrade::GetPrice() {
  CarStorage* truck = Truck();
  return truck != nullptr ? static_cast<double>(truck->CostUpgrade()) : 0.0;
}

int CarStorageUpgrade::GetLevel() {
  CarStorage* truck = Truck();
  return truck != nullptr ? Parts::Incremented(truck->GetCarLevel()) : 0;
}

// An _id outside the list and an unset entry in it both give null, so callers test the result.
CarStorage* CarStorageUpgrade::Truck() {
  if (_id < 0 || static_cast<std::size_t>(_id) >= car.size()) return nullptr;
  return car[static_cast<std::size_t>(_id)].get();
}

double CarStorageUpgrade::Balance() {
  Wallet* wallet = _wallet.get();
  return wallet != nullptr ? wallet->GetMoney() : 0.0;
}

}  // namespace dulcora
