#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "host/Component.h"
#include "platform/Clock.h"

namespace dulcora {

class MainStorage;
class SoundSource;
class Wallet;

// Rewards coming back on consecutive days. Every scene load asks the time
// server for its date and time and compares it with the server's date of
// the last counted play day: after a long enough gap the day counter moves
// on and the reward window shows, after too long a one it starts over.
// Closing the window pays the day's money and, on three of the days, a boost
// for the rest of the scene (or of the run). The device clock plays no part.
class DailyBonus final : public Component {
  DULCORA_COMPONENT(DailyBonus)
 public:
  // How the time server writes its date and how "PlayDate" keeps it, in any culture.
  static constexpr std::string_view kServerDatePattern = "dd-MM-yyyy hh:mm:ss:tt";
  // Days 0..7, then the counter starts over.
  static constexpr int kLastDay = 7;
  // A gap counts as a new day when its hours part is above this, or when it
  // is exactly one whole day; two whole days or more start over.
  static constexpr int kCountingHours = 16;
  static constexpr int kFillStorageDay = 2;
  static constexpr int kFastGameDay = 3;
  static constexpr int kDoubleIncomeDay = 5;
  static constexpr float kFastGameScale = 1.6f;
  static constexpr int kDoubleIncomeMultiplier = 2;

  void Fields(FieldVisitor& f) override;
  void Ops(OpBinder& b) override;
  void OnCreate() override;
  void OnSceneStart() override;

  void CloseWindow();
  // The day-counting rule on the span, in seconds, from the saved play date
  // to the server's time of this check.
  void CheckDailyTime(double DifferenceTime);
  void ResetCounter();
  void CheckBonus();
  Routine CheckTimeOnline();

  ObjectRef rewardWindow;
  std::vector<ObjectRef> _clearObject;
  std::vector<ObjectRef> focusNextDay;
  std::vector<std::int32_t> _rewardQuantity;
  std::int32_t _bonusDay = 0;
  Ref<Wallet> _wallet;
  Ref<MainStorage> _mainStorage;
  Ref<SoundSource> _audioSource;
  DateTime _newDate{};

 private:
  void SaveBonusDay();
  void ShowWindow();
};

}  // namespace dulcora
