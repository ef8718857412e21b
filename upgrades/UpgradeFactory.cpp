/*
 * Runs the window that sells level-ups for factory machines, one line at a time. The current line
 * sits in _id, set by OpenWindow or SetID, and Machine turns it into the machine that the labels,
 * price, level and purchase work on. A paid press takes the money and then calls AdsUpgrade, which
 * levels the machine up, redraws the labels and moves the saved progress bar on. Price and level
 * can be read without opening the window, once the line is set.
 */
#include "upgrades/UpgradeFactory.h"

#include <string>

#include "core/GameBalance.h"
#include "core/SaveKeys.h"
#include "core/Wallet.h"
#include "host/AppContext.h"
#include "host/Image.h"
#include "host/Scene.h"
#include "host/Text.h"
#include "monetisation/MAXReward.h"
#include "platform/Localization.h"
#include "platform/Store.h"
#include "presentation/AudioManager.h"
#include "production/ItemsCreator.h"
#include "progression/GameUI.h"
#include "upgrades/UpgradeWindowParts.h"

namespace dulcora {

using Parts = UpgradeWindowParts;

namespace {

// The level as the player counts it, worked out in single precision as the
// machine exposes its level.
std::int32_t ShownLevel(const ItemsCreator& machine) {
  // A LevelItem of 4 becomes 5.0 and is shown as 5; a fraction, if there is one, is cut off.
  const float shown = machine.LevelItem() + 1.0f;
  return GameBalance::Truncate(static_cast<double>(shown));
}

}  // namespace

void UpgradeFactory::Fields(FieldVisitor& f) {
  f("_id", _id);
  f("upgradeFactoryWindow", upgradeFactoryWindow);
  f("progressValueDisplay", progressValueDisplay);
  f("buttonUpgrade", buttonUpgrade);
  f("progressFactoryValue", progressFactoryValue);
  f("speedProductionDisplayText", speedProductionDisplayText);
  f("qtyProductionDisplayText", qtyProductionDisplayText);
  f("priceDisplayText", priceDisplayText);
  f("nextLevelDisplayText", nextLevelDisplayText);
  f("levelDisplayText", levelDisplayText);
  f("_itemsCreator", _itemsCreator);
  f("_wallet", _wallet);
  f("_audioManager", _audioManager);
  f("_gameUI", _gameUI);
}

void UpgradeFactory::Ops(OpBinder& b) {
  b("OpenWindow", &UpgradeFactory::OpenWindow);
  b("CloseWindow", &UpgradeFactory::CloseWindow);
  b("UpgradeFactoryButton", &UpgradeFactory::UpgradeFactoryButton);
  b("AdsUpgrade", &UpgradeFactory::AdsUpgrade);
  b("GetPrice", &UpgradeFactory::GetPrice);
  b("GetLevel", &UpgradeFactory::GetLevel);
  b("SetID", &UpgradeFactory::SetID);
  b("UpdateText", &UpgradeFactory::UpdateText);
  b("UpdateProgressDisplay", &UpgradeFactory::UpdateProgressDisplay);
  b("ButtonStage", &UpgradeFactory::ButtonStage);
  b("ProgressValue", &UpgradeFactory::ProgressValue);
}

void UpgradeFactory::OnSceneStart() {
  _audioManager = GetComponent<AudioManager>();
  _gameUI = scene().FindObjectOfType<GameUI>();
  _wallet = scene().FindObjectOfType<Wallet>();
}

void UpgradeFactory::OpenWindow(int id) {
  _id = id;
  UpdateText();
  Parts::SetShown(upgradeFactoryWindow, true);
  Parts::Play(_audioManager, Parts::kOpenCloseClip);
  // The bar is stored per line, so it is read again on opening; otherwise the bar of the line
  // opened before would be drawn.
  progressFactoryValue = app().services().store->GetInt(SaveKeys::ProgressFactoryValue(_id));
  UpdateProgressDisplay();
  ButtonStage();
  MAXReward::ShowInterstitial();
}

void UpgradeFactory::UpdateText() {
  ItemsCreator* machine = Machine();
  if (machine == nullptr) return;
  AppContext& a = app();
  Parts::SetText(speedProductionDisplayText, Parts::Fixed(a, machine->CreateTimer(), 2));
  Parts::SetText(qtyProductionDisplayText, std::to_string(machine->QtyProduction()));
  Parts::SetText(priceDisplayText, Parts::Money(a, machine->CostUpgrade()));
  Parts::SetText(levelDisplayText, Parts::LevelText(a, ShownLevel(*machine)));
  // The level at which the quantity reaches its next step of ten levels.
  const std::int32_t coef = machine->FactoryCoefQty();
  // With a quantity of 30 and a coefficient of 5 this is 30 * 10 / 5 = 60, so the label promises
  // +5 at level 60. The product is taken in 64 bits so that a large quantity times ten does not
  // overflow 32 bits, and a coefficient of 0 gives 0 instead of a division by zero.
  const std::int64_t next =
      coef != 0 ? static_cast<std::int64_t>(machine->QtyProduction()) * 10 / coef : 0;
  Parts::SetText(nextLevelDisplayText,
                 (a.services().localization != nullptr ? a.services().localization->Term("lvl")
                                                        : std::string("lvl")) +
                     " " + std::to_string(next) + "   +" + std::to_string(coef));
}

void UpgradeFactory::UpdateProgressDisplay() {
  Parts::ShowProgress(progressValueDisplay.get(), progressFactoryValue);
}

void UpgradeFactory::ButtonStage() {
  Parts::MarkAffordable(_gameUI.get(), buttonUpgrade.get(), Balance() >= GetPrice());
}

void UpgradeFactory::ProgressValue() {
  // Step first, then draw and save, so the picture and the stored value agree.
  progressFactoryValue = Parts::NextProgress(progressFactoryValue);
  UpdateProgressDisplay();
  app().services().store->SetInt(SaveKeys::ProgressFactoryValue(_id), progressFactoryValue);
}

void UpgradeFactory::UpgradeFactoryButton() {
  ItemsCreator* machine = Machine();
  Wallet* wallet = _wallet.get();
  if (machine == nullptr || wallet == nullptr) return;
  const double price = machine->CostUpgrade();
  if (!Parts::CanPay(app(), _gameUI.get(), *wallet, price)) return;
  // The money goes before the level-up because AdsUpgrade judges the button against the balance,
  // which must already be reduced by then.
  wallet->SetMoney(-price);
  AdsUpgrade();
}

void UpgradeFactory::AdsUpgrade() {
  ItemsCreator* machine = Machine();
  if (machine == nullptr) return;
  // The level-up comes first: the labels and ButtonStage read the price from the machine and would
  // otherwise use the old one.
  machine->UpdateSpeed();
  UpdateText();
  Parts::Play(_audioManager, Parts::kUpgradeClip);
  ButtonStage();
  ProgressValue();
}

void UpgradeFactory::CloseWindow() {
  Parts::SetShown(upgradeFactoryWindow, false);
  Parts::Play(_audioManager, Parts::kOpenCloseClip);
  MAXReward::ShowInterstitial();
}

// A line without a machine answers 0 rather than failing; GetLevel does the same.
double UpgradeFactory::GetPrice() {
  ItemsCreator* machine = Machine();
  return machine != nullptr ? machine->CostUpgrade() : 0.0;
}

int UpgradeFactory::GetLevel() {
  ItemsCreator* machine = Machine();
  return machine != nullptr ? ShownLevel(*machine) : 0;
}

ItemsCreator* UpgradeFactory::Machine() {
  // Rejects a negative index before the cast, which would otherwise turn -1 into a huge value. The
  // entry itself may still be empty, so callers test the result for null.
  if (_id < 0 || static_cast<std::size_t>(_id) >= _itemsCreator.size()) return nullptr;
  return _itemsCreator[static_cast<std::size_t>(_id)].get();
}

double UpgradeFactory::Balance() {
  Wallet* wallet = _wallet.get();
  return wallet != nullptr ? wallet->GetMoney() : 0.0;
}

}  // namespace dulcora
