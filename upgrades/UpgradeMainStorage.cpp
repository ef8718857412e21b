/*
 * Runs the window that sells level-ups of the main storage. The storage found at scene start
 * supplies level, volume and price, so the window keeps no copies of them and redraws its labels
 * after a purchase. A paid press takes the money and hands over to AdsUpgrade, which does the
 * upgrade, plays the sound and moves the progress bar on. The bar's value is kept here, and the
 * store holds it between openings.
 */
#include "upgrades/UpgradeMainStorage.h"

#include <string>

#include "core/SaveKeys.h"
#include "core/Wallet.h"
#include "host/AppContext.h"
#include "host/Image.h"
#include "host/Scene.h"
#include "host/Text.h"
#include "logistics/MainStorage.h"
#include "monetisation/MAXReward.h"
#include "platform/Store.h"
#include "presentation/AudioManager.h"
#include "progression/GameUI.h"
#include "upgrades/UpgradeWindowParts.h"

namespace dulcora {

using Parts = UpgradeWindowParts;

void UpgradeMainStorage::Fields(FieldVisitor& f) {
  f("mainStorageWindow", mainStorageWindow);
  f("levelDisplayText", levelDisplayText);
  f("maxCopacityDisplayText", maxCopacityDisplayText);
  f("costUpgradeDisplayText", costUpgradeDisplayText);
  f("_mainStorage", _mainStorage);
  f("_wallet", _wallet);
  f("_audioManager", _audioManager);
  f("_gameUI", _gameUI);
  f("progressValueDisplay", progressValueDisplay);
  f("buttonUpgrade", buttonUpgrade);
  f("progressMainStorageValue", progressMainStorageValue);
}

void UpgradeMainStorage::Ops(OpBinder& b) {
  b("OpenWindow", &UpgradeMainStorage::OpenWindow);
  b("CloseWindow", &UpgradeMainStorage::CloseWindow);
  b("UpgradeButton", &UpgradeMainStorage::UpgradeButton);
  b("AdsUpgrade", &UpgradeMainStorage::AdsUpgrade);
  b("GetPrice", &UpgradeMainStorage::GetPrice);
  b("GetLevel", &UpgradeMainStorage::GetLevel);
  b("UpdateText", &UpgradeMainStorage::UpdateText);
  b("UpdateProgressDisplay", &UpgradeMainStorage::UpdateProgressDisplay);
  b("ButtonStage", &UpgradeMainStorage::ButtonStage);
  b("ProgressValue", &UpgradeMainStorage::ProgressValue);
}

void UpgradeMainStorage::OnSceneStart() {
  _audioManager = GetComponent<AudioManager>();
  _gameUI = scene().FindObjectOfType<GameUI>();
  _mainStorage = scene().FindObjectOfType<MainStorage>();
  _wallet = scene().FindObjectOfType<Wallet>();
}

void UpgradeMainStorage::OpenWindow() {
  Parts::Play(_audioManager, Parts::kOpenCloseClip);
  // Filled in before the window is shown, so that it does not appear with old numbers.
  UpdateText();
  Parts::SetShown(mainStorageWindow, true);
  progressMainStorageValue = app().services().store->GetInt(SaveKeys::ProgressMainStorageValue());
  UpdateProgressDisplay();
  ButtonStage();
  MAXReward::ShowInterstitial();
}

void UpgradeMainStorage::UpdateText() {
  MainStorage* storage = _mainStorage.get();
  if (storage == nullptr) return;
  AppContext& a = app();
  // The level is widened to 64 bits before 1 is added, so the largest 32-bit level cannot
  // overflow; a stored 0 is shown as 1.
  Parts::SetText(levelDisplayText,
                 Parts::LevelText(a, static_cast<std::int64_t>(storage->LevelMainStorage()) + 1));
  Parts::SetText(maxCopacityDisplayText, std::to_string(storage->MainStorageVolume()));
  Parts::SetText(costUpgradeDisplayText, Parts::Money(a, storage->CostUpgrade()));
}

void UpgradeMainStorage::UpdateProgressDisplay() {
  Parts::ShowProgress(progressValueDisplay.get(), progressMainStorageValue);
}

// Does nothing, but OpenWindow calls it and Ops binds it by name, so removing it means changing
// both.
void UpgradeMainStorage::ButtonStage() {
  // The buy button keeps the picture the scene gives it.
}

// The new step is saved along with the redraw, so OpenWindow can pick the bar up where it stood.
void UpgradeMainStorage::ProgressValue() {
  progressMainStorageValue = Parts::NextProgress(progressMainStorageValue);
  UpdateProgressDisplay();
  app().services().store->SetInt(SaveKeys::ProgressMainStorageValue(), progressMainStorageValue);
}

void UpgradeMainStorage::UpgradeButton() {
  MainStorage* storage = _mainStorage.get();
  Wallet* wallet = _wallet.get();
  if (storage == nullptr || wallet == nullptr) return;
  // Read once before paying, so the amount checked and the amount taken are the same.
  const double price = storage->CostUpgrade();
  if (!Parts::CanPay(app(), _gameUI.get(), *wallet, price)) return;
  wallet->SetMoney(-price);
  AdsUpgrade();
}

// Takes no money itself. The labels are redrawn after the upgrade because they read level, volume
// and price from the storage; without a storage there is no sound and the bar stays where it is.
void UpgradeMainStorage::AdsUpgrade() {
  MainStorage* storage = _mainStorage.get();
  if (storage == nullptr) return;
  storage->UpgradeMainStorage();
  Parts::Play(_audioManager, Parts::kUpgradeClip);
  UpdateText();
  ProgressValue();
}

void UpgradeMainStorage::CloseWindow() {
  Parts::Play(_audioManager, Parts::kOpenCloseClip);
  Parts::SetShown(mainStorageWindow, false);
  MAXReward::ShowInterstitial();
}

double UpgradeMainStorage::GetPrice() {
  UpdateText();
  MainStorage* storage = _mainStorage.get();
  return storage != nullptr ? static_cast<double>(storage->CostUpgrade()) : 0.0;
}

// Gives 0 when the scene has no storage.
int UpgradeMainStorage::GetLevel() {
  MainStorage* storage = _mainStorage.get();
  return storage != nullptr ? UpgradeWindowParts::Incremented(storage->LevelMainStorage()) : 0;
}

}  // namespace dulcora
