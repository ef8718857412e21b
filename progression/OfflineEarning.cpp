/*
 * Turns the time between the last saved moment and the next scene start into an offer of money.
 * The time is stored on pause and on quit; at scene start it is read back, limited and multiplied
 * into an amount summed over the open shop lines, which _offlineMoneyEarn holds. A positive amount
 * brings up a button after a delay, and the window behind it leads either to CollectMoney, which
 * hands the amount to the wallet, or to CloseWindow.
 */
#include "progression/OfflineEarning.h"

#include <algorithm>

#include "core/FormatMoneys.h"
#include "core/SaveKeys.h"
#include "core/Wallet.h"
#include "host/AppContext.h"
#include "host/Scene.h"
#include "host/Text.h"
#include "platform/Clock.h"
#include "production/FactoryLineSeller.h"
#include "progression/SavedDate.h"
#include "shop/OpenShopLine.h"
#include "shop/ShopLine.h"

namespace dulcora {

void OfflineEarning::Fields(FieldVisitor& f) {
  f("offlineWrapper", offlineWrapper);
  f("offlineButton", offlineButton);
  f("offlineEarnDisplayText", offlineEarnDisplayText);
  f("offlineEarnGameDisplayText", offlineEarnGameDisplayText);
  f("shopLines", shopLines);
  f("lineManager", lineManager);
  f("_openShopLine", _openShopLine);
  f("_offlineMoneyEarn", _offlineMoneyEarn);
  f("_wallet", _wallet);
}

void OfflineEarning::Ops(OpBinder& b) {
  b("CollectMoney", &OfflineEarning::CollectMoney);
  b("OpenOfflineEarnWrapper", &OfflineEarning::OpenOfflineEarnWrapper);
  b("CloseWindow", &OfflineEarning::CloseWindow);
  b("SaveOfflineTime", &OfflineEarning::SaveOfflineTime);
  b("GetOfflineTime", &OfflineEarning::GetOfflineTime);
}

void OfflineEarning::OnSceneStart() {
  _wallet = scene().FindObjectOfType<Wallet>();
  _openShopLine = scene().FindObjectOfType<OpenShopLine>();
  const std::optional<double> seconds = OfflineSeconds();
  if (!seconds) return;
  const double minutes = *seconds / 60.0;
  // Also what a saved time in the future gives (the clock was set back).
  if (minutes < kMinimumMinutes) return;
  // An absence of 200 minutes is credited as 180, one of 45 minutes as 45.
  const double credited = std::min(minutes, kCapMinutes);
  // The whole amount waits for the manager of the one gating factory line.
  const double gate = lineManager ? static_cast<double>(lineManager->LineAutomatic()) : 0.0;
  // The checkouts that are open by their saved status: they may have been
  // opened out of order, so the first N are not the open ones.
  for (int i = 0; i < static_cast<int>(shopLines.size()); ++i) {
    // Without _openShopLine no status can be read, so every line is skipped and nothing is added.
    if (_openShopLine == nullptr || _openShopLine->GetShopStatus(i) <= 0) continue;
    ShopLine* line = shopLines[static_cast<std::size_t>(i)].get();
    if (line == nullptr) continue;
    line->UpdateEarnMoney();
    // With 180 credited minutes, EarnMoney 10, SellingManager 1 and gate 1, a line adds 1800. A
    // SellingManager of 0 drops that line alone, a gate of 0 drops them all.
    _offlineMoneyEarn +=
        credited * line->EarnMoney() * static_cast<double>(line->SellingManager()) * gate;
  }
  if (_offlineMoneyEarn > 0) StartRoutine(DelayOfflineWrapperShow());
  const std::string amount =
      FormatMoneys::FormatMoney(_offlineMoneyEarn, *app().services().culture);
  if (Text* label = offlineEarnGameDisplayText.get()) label->SetText(amount);
  if (Text* label = offlineEarnDisplayText.get()) label->SetText(amount);
}

// Shows the button, not the window, which opens through OpenOfflineEarnWrapper.
Routine OfflineEarning::DelayOfflineWrapperShow() {
  co_await Wait(kButtonDelay);
  if (GameObject* button = offlineButton.get()) button->SetActive(true);
}

void OfflineEarning::OnPause(bool paused) {
  // Coming back writes nothing: the next pause or the quit does.
  if (paused) SaveOfflineTime();
}

void OfflineEarning::OnQuit() {
  SaveOfflineTime();
}

// With adsCoefficient 2 an amount of 1800 reaches the wallet as 3600. The amount is zeroed
// afterwards, so a repeated call passes 0.
void OfflineEarning::CollectMoney(int adsCoefficient) {
  if (Wallet* wallet = _wallet.get())
    wallet->SetMoney(_offlineMoneyEarn * static_cast<double>(adsCoefficient));
  _offlineMoneyEarn = 0;
  CloseWindow();
}

void OfflineEarning::OpenOfflineEarnWrapper() {
  if (GameObject* window = offlineWrapper.get()) window->SetActive(true);
}

void OfflineEarning::CloseWindow() {
  if (GameObject* button = offlineButton.get()) button->SetActive(false);
  if (GameObject* window = offlineWrapper.get()) window->SetActive(false);
}

void OfflineEarning::SaveOfflineTime() {
  const Services& s = app().services();
  SavedDate::Save(*s.store, *s.culture, SaveKeys::OfflineTime(), s.clock->Now());
}

// Negative when the saved time lies ahead of the clock: OnSceneStart drops that case through its
// minimum, but a caller of this method gets the value as it is.
double OfflineEarning::GetOfflineTime() {
  return OfflineSeconds().value_or(0.0);
}

std::optional<double> OfflineEarning::OfflineSeconds() {
  const Services& s = app().services();
  const auto saved = SavedDate::Load(*s.store, *s.culture, s.log, SaveKeys::OfflineTime());
  if (!saved) return std::nullopt;
  return s.clock->Now().SecondsSince(*saved);
}

}  // namespace dulcora
