/*
 * Counts consecutive play days by the time server's date and hands out each day's reward. OnCreate
 * loads the saved day and starts CheckTimeOnline, which waits for the server's answer, compares it
 * with the saved play date and passes the span to CheckDailyTime. That method moves or resets
 * _bonusDay, shows the window where a reward is due and lets CheckBonus mark the days. CloseWindow
 * later pays for whatever _bonusDay holds at that moment, so the counter has to be settled before
 * the window opens.
 */
#include "progression/DailyBonus.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "core/GameBalance.h"
#include "core/SaveKeys.h"
#include "core/Wallet.h"
#include "host/AppContext.h"
#include "host/Host.h"
#include "host/Scene.h"
#include "host/SoundSource.h"
#include "logistics/MainStorage.h"
#include "platform/Culture.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/SettingsReader.h"
#include "platform/Store.h"
#include "progression/DateTimeField.h"
#include "shop/ShopLine.h"

namespace dulcora {

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr double kSecondsPerHour = 3600.0;

// Only ever activates, and passes over a reference whose object is gone or was not set.
void Show(const ObjectRef& object) {
  if (GameObject* o = object.get()) o->SetActive(true);
}

}  // namespace

void DailyBonus::Fields(FieldVisitor& f) {
  f("rewardWindow", rewardWindow);
  f("_clearObject", _clearObject);
  f("focusNextDay", focusNextDay);
  f("_rewardQuantity", _rewardQuantity);
  f("_bonusDay", _bonusDay);
  f("_wallet", _wallet);
  f("_mainStorage", _mainStorage);
  f("_audioSource", _audioSource);
  f("_newDate", _newDate);
}

void DailyBonus::Ops(OpBinder& b) {
  b("CloseWindow", &DailyBonus::CloseWindow);
  b("CheckDailyTime", &DailyBonus::CheckDailyTime);
  b("ResetCounter", &DailyBonus::ResetCounter);
  b("CheckBonus", &DailyBonus::CheckBonus);
}

// The day must be loaded before the routine starts, since CheckDailyTime counts on from it.
void DailyBonus::OnCreate() {
  _bonusDay = app().services().store->GetInt(SaveKeys::BonusDay());
  StartRoutine(CheckTimeOnline());
}

void DailyBonus::OnSceneStart() {
  _wallet = scene().FindObjectOfType<Wallet>();
  _mainStorage = scene().FindObjectOfType<MainStorage>();
  // A sound source on this object takes precedence; without one, the reference set beforehand
  // stays.
  if (SoundSource* own = GetComponent<SoundSource>()) _audioSource = own;
}

Routine DailyBonus::CheckTimeOnline() {
  HttpClient* http = app().services().http;
  const SettingsReader* settings = app().services().settings;
  if (http == nullptr || settings == nullptr) co_return;
  // The answer may come after this object is gone; it then lands here alone.
  auto answer = std::make_shared<std::optional<HttpResult>>();
  http->Get(settings->GetString("timeserver.url"),
            [answer](const HttpResult& result) { *answer = result; });
  // The wait shares ownership of the answer with the callback, and has_value turns true for
  // failures too, so an error also ends the wait.
  WaitUntil answered([answer] { return answer->has_value(); });
  co_await answered;

  const Services& s = app().services();
  const HttpResult& result = **answer;
  if (!result.ok) {
    // Offline, refused or timed out: nothing is counted until the next start.
    if (s.log != nullptr) s.log->Write("Ошибка " + result.error);
    co_return;
  }
  if (s.log != nullptr) s.log->Write(result.body);
  // Text that is not in the server's pattern ends the check here, before the saved play date or
  // the counter is touched.
  const auto serverNow = ParseDateInvariant(result.body, kServerDatePattern);
  if (!serverNow) co_return;
  _newDate = *serverNow;
  Store& store = *s.store;
  if (!store.HasKey(SaveKeys::PlayDate())) {
    // The text has just been parsed with the same pattern, so it can be kept as it came. The code
    // then runs on with a span of 0, which counts no day and only refreshes the marks.
    store.SetString(SaveKeys::PlayDate(), result.body);
    // The first day's bonus, once the tutorial no longer fills the screen.
    if (store.HasKey(SaveKeys::TutorialDone())) ShowWindow();
  }
  const auto playDate =
      ParseDateInvariant(store.GetString(SaveKeys::PlayDate()), kServerDatePattern);
  if (!playDate) co_return;
  CheckDailyTime(_newDate.SecondsSince(*playDate));
}

void DailyBonus::CheckDailyTime(double DifferenceTime) {
  // Whole days and the hours beside them, both truncated toward zero (so
  // negative for a negative span).
  const double days = std::trunc(DifferenceTime / kSecondsPerDay);
  // The hours left beside the whole days, not the total: 30 hours are 1 day and 6 hours.
  const double hours = std::trunc((DifferenceTime - days * kSecondsPerDay) / kSecondsPerHour);
  // 17 hours give days 0 and hours 17, which is above 16 and counts. 16 hours 59 minutes truncate
  // to 16 and do not. 30 hours count through days == 1. 50 hours, 2 days and 2 hours, go to the
  // reset below.
  if (hours > kCountingHours || days == 1.0) {
    // Day 6 still moves on to 7; from day 7 the counter returns to 0.
    if (_bonusDay > kLastDay - 1) {
      ResetCounter();
    } else {
      ++_bonusDay;
      SaveBonusDay();
      ShowWindow();
    }
    // Saving the server's time restarts the span, so another scene load soon afterwards does not
    // count a second day.
    app().services().store->SetString(SaveKeys::PlayDate(),
                                      FormatDateInvariant(_newDate, kServerDatePattern));
  } else if (days >= 2.0) {
    // Too long away: the counter starts over, measured from the same old day.
    ResetCounter();
  }
  CheckBonus();
}

// Day 0 has a reward entry of its own, so the window opens after a reset too.
void DailyBonus::ResetCounter() {
  _bonusDay = 0;
  SaveBonusDay();
  ShowWindow();
}

// Marks the days reached and points to the next. For _bonusDay 2 it shows _clearObject 0, 1 and 2
// and focusNextDay 3; entries beyond either list are skipped.
void DailyBonus::CheckBonus() {
  for (std::int32_t day = 0;
       day <= _bonusDay && day < static_cast<std::int32_t>(_clearObject.size()); ++day)
    Show(_clearObject[static_cast<std::size_t>(day)]);
  // Widened first, so adding 1 cannot overflow even at the largest 32-bit day.
  const std::int64_t next = static_cast<std::int64_t>(_bonusDay) + 1;
  if (next >= 0 && next < static_cast<std::int64_t>(focusNextDay.size()))
    Show(focusNextDay[static_cast<std::size_t>(next)]);
}

void DailyBonus::CloseWindow() {
  if (SoundSource* sound = _audioSource.get()) sound->Play();
  if (GameObject* window = rewardWindow.get()) window->SetActive(false);
  if (_bonusDay >= 0 && _bonusDay < static_cast<std::int32_t>(_rewardQuantity.size())) {
    const std::int32_t reward = _rewardQuantity[static_cast<std::size_t>(_bonusDay)];
    // An amount below 1 means a day without money; its boost, if it has one, still applies.
    if (reward >= 1)
      if (Wallet* wallet = _wallet.get()) wallet->SetMoney(static_cast<double>(reward));
  }
  switch (_bonusDay) {
    case kFillStorageDay:
      if (MainStorage* storage = _mainStorage.get()) storage->FullMainStorage();
      break;
    case kFastGameDay:
      // Until the next scene load, whose HUD sets the speed back to 1.
      host().SetTimeScale(kFastGameScale);
      break;
    case kDoubleIncomeDay:
      // Until the application restarts, which starts the multiplier at 1 again.
      GameBalance::Of(app()).SellerMultiplier = kDoubleIncomeMultiplier;
      // The shop lines are updated after the multiplier has changed, so that those already in the
      // scene are refreshed with it in place.
      for (ShopLine* line : scene().FindObjectsOfType<ShopLine>()) line->UpdateEarnMoney();
      break;
    default:
      break;
  }
}

// Follows each change of _bonusDay, because OnCreate of the next scene load reads the day back
// from the store.
void DailyBonus::SaveBonusDay() {
  app().services().store->SetInt(SaveKeys::BonusDay(), _bonusDay);
}

void DailyBonus::ShowWindow() {
  Show(rewardWindow);
}

}  // namespace dulcora
