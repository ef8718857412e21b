#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/Component.h"

namespace dulcora {

class Animator;
class Image;
class PlayerData;
class TerminalPointer;
class Text;
class Wallet;

// The heads-up display. It owns the experience that every income adds to,
// offers the level-up once the experience reaches the level's requirement
// and pays the level rewards, runs the level-up bought with an ad (once every
// five hours), shows money, level, the experience bar and the free-money
// amount, lends the upgrade windows their two button pictures and switches
// the three menu windows.
class GameUI final : public Component {
  DULCORA_COMPONENT(GameUI)
 public:
  // Seconds between two level-ups paid by an ad.
  static constexpr float kAdsLevelUpCooldown = 18000.0f;
  static constexpr double kLevelRewardDelay = 1.2;
  static constexpr double kLevelRewardMessageDelay = 3.0;
  // From this balance on the pointer arrow is switched on.
  static constexpr double kArrowMoney = 5000.0;
  // The free-money ad reward: kFreeMoneyBase * kFreeMoneyGrowth^level.
  static constexpr double kFreeMoneyBase = 1500.0;
  static constexpr float kFreeMoneyGrowth = 1.3f;

  void Fields(FieldVisitor& f) override;
  void Ops(OpBinder& b) override;
  void OnCreate() override;
  void OnSceneStart() override;
  void OnFrame(float dt) override;

  // Adds experience (every income does), offers the level-up once it is
  // enough, saves it and refreshes the texts.
  void SetCurrentExp(double _exp);
  // The sprite of an upgrade button the player can (true) or cannot afford.
  std::string ButtonsStage(bool stage);
  // A short message over the game (what a refused press lacks), gone after
  // kNoticeSeconds; a new one replaces it.
  void ShowNotice(const std::string& text);
  static constexpr float kNoticeSeconds = 2.5f;
  void LevelUpButton();
  void LevelUpAdsButton();
  void ClaimLevelReward();
  void OpenShopWindow();
  void OpenFreeMoneyWrapper();
  void OpenBusinessWrapper();

  void NextExpLevelUpdate();
  void UpdateTexts();
  void LevelRewardChecker();
  void UpdateLevelRewardText();
  void CheckLevelUpButton();
  void CheckLevelReward();
  Routine AllLevelReward();

  Ref<Text> MoneyDisplayText;
  Ref<Text> LevelDisplayText;
  Ref<Text> statisticLevelDisplayText;
  Ref<Text> levelUpTimerDisplayText;
  Ref<Text> levelRewardDisplayText;
  Ref<Text> allLevelRewardText;
  // 0: the offer of a level-up for an ad; 1: the cooldown countdown.
  std::array<ObjectRef, 2> _levelWrappers;
  // 0: shown while experience is collected; 1 and 2: the level-up button.
  std::array<ObjectRef, 3> _levelWrapperHeader;
  Ref<Image> _levelProgressImage;
  // Sprite names: 0 for an affordable upgrade, 1 for one out of reach.
  std::array<std::string, 2> buttonsStage;
  ObjectRef tutorialObject;
  ObjectRef shopWindow;
  ObjectRef freeMoneyWrapper;
  ObjectRef businessWrapper;
  ObjectRef levelUpNatification;
  Ref<Animator> _levelRewardAnimator;
  Ref<Animator> allLevelRewardAnimator;
  // Money of each ordinary level-up, by the level left; the last entry
  // stands for every level past the end.
  std::vector<std::int32_t> allLevelRewardsMoney;
  Ref<Text> rewardDisplayText;
  Ref<Text> noticeDisplayText;
  float _noticeTimer = 0;
  double _currLevelExp = 0;
  double _nextLevelExp = 0;
  Ref<Wallet> _wallet;
  Ref<PlayerData> _playerData;
  Ref<TerminalPointer> _arrowPointer;
  double _levelRewardMoneyTemp = 0;
  float _levelUpTimer = 0;
  bool isActiveTimer = false;
  bool _isOpen = false;
  std::int32_t _tempRewardLevel = 0;

 private:
  PlayerData* Player();
  int Level();
  // The reward table's entry, the last one past its end; 0 for an empty table.
  double RewardAt(int index) const;
  void ShowMoney(double total);
  void OnMoneyChange(double total);
  void ShowLevelUpOffer(bool offered);
  void Toggle(const ObjectRef& window);
};

}  // namespace dulcora
