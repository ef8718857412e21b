/*
 * Runs the HUD: money, level and experience, level rewards, the timed level-up offer, short
 * notices and the windows. OnCreate subscribes to the wallet and loads the saved experience, and
 * OnSceneStart looks up the player and fills the display. From then on wallet changes arrive
 * through OnMoneyChange, button presses through the bound operations, and OnFrame runs down the
 * two timers. The level itself belongs to PlayerData; this class keeps the experience, the
 * requirement derived from the level and a special reward waiting to be claimed.
 */
#include "progression/GameUI.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "core/ComponentsManager.h"
#include "core/FormatMoneys.h"
#include "core/GameBalance.h"
#include "core/PlayerData.h"
#include "core/SaveKeys.h"
#include "core/SavedAmount.h"
#include "core/Wallet.h"
#include "host/Animator.h"
#include "host/AppContext.h"
#include "host/Host.h"
#include "host/Image.h"
#include "host/Scene.h"
#include "host/Text.h"
#include "platform/Analytics.h"
#include "platform/Culture.h"
#include "platform/Localization.h"
#include "platform/Random.h"
#include "platform/Store.h"
#include "progression/SavedDate.h"
#include "progression/TerminalPointer.h"

namespace dulcora {

namespace {

// The levels (0-based) that carry a special reward besides the ordinary one.
constexpr int kTopUpLevel = 4;
constexpr int kBigRewardLevel = 8;
constexpr double kTopUpTarget = 5000.0;
constexpr double kTopUpExtra = 500.0;
constexpr int kTopUpRandomFrom = 500;
constexpr int kTopUpRandomTo = 1500;  // exclusive



// Two digits at least, as "{0:00}" writes an integer.
std::string TwoDigits(std::int32_t value) {
  // Widened because negating the smallest 32-bit int would overflow. A value of -5 gives "-05" and
  // 7 gives "07".
  const long long v = value;
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, v < 0 ? "-%02lld" : "%02lld", v < 0 ? -v : v);
  return buffer;
}

}  // namespace

void GameUI::Fields(FieldVisitor& f) {
  f("MoneyDisplayText", MoneyDisplayText);
  f("LevelDisplayText", LevelDisplayText);
  f("statisticLevelDisplayText", statisticLevelDisplayText);
  f("levelUpTimerDisplayText", levelUpTimerDisplayText);
  f("levelRewardDisplayText", levelRewardDisplayText);
  f("allLevelRewardText", allLevelRewardText);
  f("_levelWrappers", _levelWrappers);
  f("_levelWrapperHeader", _levelWrapperHeader);
  f("_levelProgressImage", _levelProgressImage);
  f("buttonsStage", buttonsStage);
  f("tutorialObject", tutorialObject);
  f("shopWindow", shopWindow);
  f("freeMoneyWrapper", freeMoneyWrapper);
  f("businessWrapper", businessWrapper);
  f("levelUpNatification", levelUpNatification);
  f("_levelRewardAnimator", _levelRewardAnimator);
  f("allLevelRewardAnimator", allLevelRewardAnimator);
  f("allLevelRewardsMoney", allLevelRewardsMoney);
  f("rewardDisplayText", rewardDisplayText);
  f("noticeDisplayText", noticeDisplayText);
  f("_noticeTimer", _noticeTimer);
  f("_currLevelExp", _currLevelExp);
  f("_nextLevelExp", _nextLevelExp);
  f("_wallet", _wallet);
  f("_playerData", _playerData);
  f("_arrowPointer", _arrowPointer);
  f("_levelRewardMoneyTemp", _levelRewardMoneyTemp);
  f("_levelUpTimer", _levelUpTimer);
  f("isActiveTimer", isActiveTimer);
  f("_isOpen", _isOpen);
  f("_tempRewardLevel", _tempRewardLevel);
}

void GameUI::Ops(OpBinder& b) {
  b("SetCurrentExp", &GameUI::SetCurrentExp);
  b("ButtonsStage", &GameUI::ButtonsStage);
  b("ShowNotice", &GameUI::ShowNotice);
  b("LevelUpButton", &GameUI::LevelUpButton);
  b("LevelUpAdsButton", &GameUI::LevelUpAdsButton);
  b("ClaimLevelReward", &GameUI::ClaimLevelReward);
  b("OpenShopWindow", &GameUI::OpenShopWindow);
  b("OpenFreeMoneyWrapper", &GameUI::OpenFreeMoneyWrapper);
  b("OpenBusinessWrapper", &GameUI::OpenBusinessWrapper);
  b("NextExpLevelUpdate", &GameUI::NextExpLevelUpdate);
  b("UpdateTexts", &GameUI::UpdateTexts);
  b("LevelRewardChecker", &GameUI::LevelRewardChecker);
  b("UpdateLevelRewardText", &GameUI::UpdateLevelRewardText);
  b("CheckLevelUpButton", &GameUI::CheckLevelUpButton);
  b("CheckLevelReward", &GameUI::CheckLevelReward);
}

void GameUI::OnCreate() {
  // A new scene load ends the day-3 bonus's faster game.
  host().SetTimeScale(1.0f);
  _wallet = scene().FindObjectOfType<Wallet>();
  _arrowPointer = scene().FindObjectOfType<TerminalPointer>();
  // Subscribing already here means changes made once the scene starts are not missed. The listener
  // reports changes only, so OnSceneStart shows the opening amount itself.
  if (Wallet* wallet = _wallet.get()) {
    wallet->MoneyChange.AddListener(*this, [this](double total) { OnMoneyChange(total); });
  }
  const Services& s = app().services();
  // Without a readable saved amount the experience keeps the value its field already has.
  if (auto saved = SavedAmount::Load(*s.store, *s.culture, s.log, SaveKeys::CurrLevelExp(),
                                     SaveKeys::CurrLevelExpUnreadable())) {
    _currLevelExp = *saved;
  }
}

void GameUI::OnSceneStart() {
  host().SetKeepScreenAwake(true);
  if (Wallet* wallet = _wallet.get()) ShowMoney(wallet->GetMoney());
  _playerData = scene().FindObjectOfType<PlayerData>();
  _arrowPointer = scene().FindObjectOfType<TerminalPointer>();
  if (!app().services().store->HasKey(SaveKeys::Tutorial())) Show(tutorialObject, true);
  // The requirement depends on the player's level, so it comes after the player is found and
  // before UpdateTexts, which divides by it for the progress bar.
  NextExpLevelUpdate();
  UpdateTexts();
  LevelRewardChecker();
  UpdateLevelRewardText();
  CheckLevelUpButton();
  if (PublisherSdk* publisher = app().services().publisher) publisher->GameStart();
}

// A second notice replaces the first and starts its time afresh. Without a label the timer is not
// started either.
void GameUI::ShowNotice(const std::string& text) {
  Text* label = noticeDisplayText.get();
  if (label == nullptr) return;
  label->SetText(text);
  label->gameObject().SetActive(true);
  _noticeTimer = kNoticeSeconds;
}

void GameUI::OnFrame(float dt) {
  // Entering only while the timer is positive makes the label be hidden once, on the frame that
  // crosses zero.
  if (_noticeTimer > 0.0f) {
    _noticeTimer -= dt;
    if (_noticeTimer <= 0.0f)
      if (Text* label = noticeDisplayText.get()) label->gameObject().SetActive(false);
  }
  if (!isActiveTimer) return;
  // Written as a negation so that a NaN also ends the countdown. The frame that runs the timer out
  // still writes the clock text; the next one brings back the offer.
  if (!(_levelUpTimer > 0.0f)) {
    _levelUpTimer = 0.0f;
    isActiveTimer = false;
    ShowLevelUpOffer(true);
    return;
  }
  _levelUpTimer -= dt;
  // Hours, minutes and seconds in single precision; a saved date far in the
  // future can make them larger than an int holds, so they saturate.
  const float t = _levelUpTimer;
  // For 3725.5 seconds: hours are 1, minutes trunc(62.09) - 60 = 2, and seconds trunc(3725.5 - 120
  // - 3600) = 5, shown as "01:02:05".
  const float hours = std::trunc(t / 3600.0f);
  const float minutes = std::trunc(t / 60.0f) - 60.0f * hours;
  const float seconds = std::trunc(t - 60.0f * minutes - 3600.0f * hours);
  if (Text* label = levelUpTimerDisplayText.get()) {
    label->SetText(TwoDigits(GameBalance::Truncate(hours)) + ":" +
                   TwoDigits(GameBalance::Truncate(minutes)) + ":" +
                   TwoDigits(GameBalance::Truncate(seconds)));
  }
}

// Prefers the reference found at scene start and falls back to the shared lookup while that is
// empty.
PlayerData* GameUI::Player() {
  if (PlayerData* player = _playerData.get()) return player;
  return ComponentsManager::Of(app()).PlayerData(scene());
}

// Levels count from 0 and a missing player counts as level 0; captions add 1.
int GameUI::Level() {
  PlayerData* player = Player();
  return player != nullptr ? player->GetLevel() : 0;
}

// Levels beyond the table go on earning its last entry: with three entries, index 7 reads entry 2.
// An empty table or a negative index gives 0, so callers need not check for either.
double GameUI::RewardAt(int index) const {
  if (allLevelRewardsMoney.empty() || index < 0) return 0.0;
  const std::size_t at = std::min(static_cast<std::size_t>(index), allLevelRewardsMoney.size() - 1);
  return static_cast<double>(allLevelRewardsMoney[at]);
}

// Adds to the current experience and does not replace it. Reaching the requirement only switches
// the header to its level-up state; the level rises when LevelUpButton is pressed.
// _levelWrapperHeader must hold at least three entries.
void GameUI::SetCurrentExp(double _exp) {
  _currLevelExp += _exp;
  if (_currLevelExp >= _nextLevelExp) {
    Show(_levelWrapperHeader[0], false);
    Show(_levelWrapperHeader[1], true);
    Show(_levelWrapperHeader[2], true);
    Show(levelUpNatification, true);
  }
  const Services& s = app().services();
  // Saved on each gain, so that the next scene load resumes from here.
  SavedAmount::Save(*s.store, *s.culture, SaveKeys::CurrLevelExp(), _currLevelExp);
  UpdateTexts();
}

std::string GameUI::ButtonsStage(bool stage) {
  return stage ? buttonsStage[0] : buttonsStage[1];
}

void GameUI::NextExpLevelUpdate() {
  const PlayerLevelBalance& row = GameBalance::Of(app()).PlayerLevelBalance;
  // The requirement grows geometrically. Level 0 needs BaseExp itself; a BaseExp of 100 and a
  // coefficient of 1.5 would make level 2 need 225.
  _nextLevelExp = row.BaseExp * std::pow(row.BaseLevelCoefficient, static_cast<double>(Level()));
}

void GameUI::UpdateTexts() {
  const Services& s = app().services();
  const int level = Level();
  // Without a localization service the English word stands in. The sum is made in long long, so
  // adding 1 cannot overflow.
  const std::string caption =
      (s.localization != nullptr ? s.localization->Term("Level") : "Level") + " " +
      std::to_string(static_cast<long long>(level) + 1);
  if (Text* label = LevelDisplayText.get()) label->SetText(caption);
  if (Text* label = statisticLevelDisplayText.get()) label->SetText(caption);
  if (Text* label = rewardDisplayText.get()) {
    // The free-money offer grows by a constant factor a level; at level 0 the power is 1 and the
    // amount is kFreeMoneyBase.
    const double freeMoney =
        std::pow(static_cast<double>(kFreeMoneyGrowth), static_cast<double>(level)) *
        kFreeMoneyBase;
    label->SetText("GET " + FormatMoneys::FormatMoney(freeMoney, *s.culture));
  }
  if (Image* bar = _levelProgressImage.get()) {
    // Before the first requirement is known there is nothing to show.
    bar->SetFillAmount(_nextLevelExp > 0 ? static_cast<float>(_currLevelExp / _nextLevelExp)
                                         : 0.0f);
  }
}

// The order carries the meaning: the reward routine begins with a wait, so by the time it pays,
// the level has gone up and Level() - 1 names the one just left. The new requirement and the
// special reward are worked out after the upgrade as well.
void GameUI::LevelUpButton() {
  StartRoutine(AllLevelReward());
  Fire(allLevelRewardAnimator, "show");
  if (PlayerData* player = Player()) player->UpgradeLevel();
  // Experience above the requirement is not carried over to the next level.
  _currLevelExp = 0;
  const Services& s = app().services();
  SavedAmount::Save(*s.store, *s.culture, SaveKeys::CurrLevelExp(), _currLevelExp);
  NextExpLevelUpdate();
  Show(levelUpNatification, false);
  Show(_levelWrapperHeader[0], true);
  Show(_levelWrapperHeader[1], false);
  Show(_levelWrapperHeader[2], false);
  CheckLevelReward();
}

Routine GameUI::AllLevelReward() {
  // The delay must not be dropped: without it the payment could read the level before the upgrade.
  // Going from level 2 to 3 pays entry 2.
  co_await Wait(kLevelRewardDelay);
  // The entry of the level just left, read when it is paid.
  if (Wallet* wallet = _wallet.get()) wallet->SetMoney(RewardAt(Level() - 1));
  co_await Wait(kLevelRewardMessageDelay);
  // Held back until now so the message keeps naming the reward just paid; it then switches to the
  // entry of the new level.
  UpdateLevelRewardText();
}

void GameUI::LevelRewardChecker() {
  const int length = static_cast<int>(allLevelRewardsMoney.size());
  const int level = Level();
  // Holds the index at the last entry. An empty table gives -1, which RewardAt turns into 0.
  _tempRewardLevel = level < length ? level : length - 1;
}

void GameUI::UpdateLevelRewardText() {
  LevelRewardChecker();
  if (Text* label = allLevelRewardText.get()) {
    const Localization* words = app().services().localization;
    const auto term = [words](std::string_view t) {
      return words != nullptr ? words->Term(t) : std::string(t);
    };
    label->SetText(
        term("You have received") + " <color=#00FFB5>" +
        FormatMoneys::FormatMoney(RewardAt(_tempRewardLevel), *app().services().culture) +
        "</color>");
  }
}

// Sets the amount that ClaimLevelReward pays. At other levels the amount stays as it is and no
// popup is triggered, but the label is still rewritten.
void GameUI::CheckLevelReward() {
  const int level = Level();
  if (level == kTopUpLevel) {
    const double money = _wallet ? _wallet->GetMoney() : 0.0;
    // With 3200 in the wallet the top-up is 5000 - 3200 + 500 = 2300, which lifts the player to
    // 5500. From 5000 upwards it is a random 500 to 1499 instead. A missing wallet counts as 0.
    _levelRewardMoneyTemp =
        money < kTopUpTarget
            ? kTopUpTarget - money + kTopUpExtra
            : static_cast<double>(app().services().random->Range(kTopUpRandomFrom, kTopUpRandomTo));
    Fire(_levelRewardAnimator, "show");
  } else if (level == kBigRewardLevel) {
    _levelRewardMoneyTemp = GameBalance::Of(app()).BigReward;
    Fire(_levelRewardAnimator, "show");
  }
  if (Text* label = levelRewardDisplayText.get())
    label->SetText(FormatMoneys::FormatMoney(_levelRewardMoneyTemp, *app().services().culture));
}

void GameUI::ClaimLevelReward() {
  // Paid once: the popup's claim control stays where it is after "hide".
  const double reward = std::exchange(_levelRewardMoneyTemp, 0.0);
  // Claiming again before another special level finds 0 waiting and adds nothing.
  if (Wallet* wallet = _wallet.get()) wallet->SetMoney(reward);
  Fire(_levelRewardAnimator, "hide");
}

// Raises the level without touching the experience, and starts the cooldown before the offer
// returns.
void GameUI::LevelUpAdsButton() {
  ShowLevelUpOffer(false);
  if (PlayerData* player = Player()) player->UpgradeLevel();
  UpdateLevelRewardText();
  isActiveTimer = true;
  _levelUpTimer = kAdsLevelUpCooldown;
  const Services& s = app().services();
  // The running timer lives only in this scene, so the moment is saved too and CheckLevelUpButton
  // can work out the rest of the wait after a reload.
  SavedDate::Save(*s.store, *s.culture, SaveKeys::LastWatchDate(), s.clock->Now());
  UpdateTexts();
}

void GameUI::CheckLevelUpButton() {
  const Services& s = app().services();
  float remaining = 0.0f;
  if (auto watched = SavedDate::Load(*s.store, *s.culture, s.log, SaveKeys::LastWatchDate())) {
    // The cooldown less the time since the saved date, so time spent outside the game counts as
    // well. The subtraction is done in double and narrowed only at the end.
    remaining = static_cast<float>(static_cast<double>(kAdsLevelUpCooldown) -
                                   s.clock->Now().SecondsSince(*watched));
  }
  // Without a saved date remaining is still 0, so a player who has never used the offer gets it at
  // once.
  if (remaining <= 0.0f) {
    ShowLevelUpOffer(true);
    return;
  }
  ShowLevelUpOffer(false);
  _levelUpTimer = remaining;
  isActiveTimer = true;
}

// The two wrappers are opposites, so one of them is shown at a time. _levelWrappers must hold at
// least two entries.
void GameUI::ShowLevelUpOffer(bool offered) {
  Show(_levelWrappers[0], offered);
  Show(_levelWrappers[1], !offered);
}

void GameUI::OpenShopWindow() {
  Toggle(shopWindow);
}

void GameUI::OpenFreeMoneyWrapper() {
  Toggle(freeMoneyWrapper);
}

void GameUI::OpenBusinessWrapper() {
  Toggle(businessWrapper);
}

void GameUI::Toggle(const ObjectRef& window) {
  _isOpen = !_isOpen;
  Show(window, _isOpen);
}

void GameUI::OnMoneyChange(double total) {
  ShowMoney(total);
  // The arrow is only switched on here; dropping below the amount again does not switch it off.
  if (total >= kArrowMoney)
    if (TerminalPointer* arrow = _arrowPointer.get()) arrow->ArrowActivator(true);
}

void GameUI::ShowMoney(double total) {
  Text* label = MoneyDisplayText.get();
  if (label == nullptr) return;
  // The short format gives "" for nothing; the HUD shows a plain zero.
  label->SetText(total > 0 ? FormatMoneys::FormatMoney(total, *app().services().culture) : "0");
}

}  // namespace dulcora
