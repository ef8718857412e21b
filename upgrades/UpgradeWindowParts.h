#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/Ref.h"

namespace dulcora {

class AppContext;
class AudioManager;
class GameUI;
class Image;
class Text;
class Wallet;

// What the upgrade and hiring windows share: the ten-step progress bar, the
// label texts, the window sounds and the buy button's picture.
class UpgradeWindowParts {
 public:
  // The window sounds: opening and closing, and an upgrade or hire made.
  static constexpr int kOpenCloseClip = 0;
  static constexpr int kUpgradeClip = 1;

  // The progress counter after one more upgrade: 0, 1, ..., 9, then 0 again,
  // so the bar is never shown full.
  static std::int32_t NextProgress(std::int32_t counter);
  // The bar shows tenths of the counter.
  static void ShowProgress(Image* bar, std::int32_t counter);

  // A term of the locale tables in the run's language (as written without one).
  static std::string Term(AppContext& app, const std::string& term);
  // "Level" translated, one space, the level as the player counts it.
  static std::string LevelText(AppContext& app, std::int64_t shownLevel);
  static std::string Money(AppContext& app, double amount);
  // A price: the money, or the translated word "Free" for nothing to pay
  // (the money format writes 0 as an empty text).
  static std::string Price(AppContext& app, double amount);
  // Fixed-point text with that many decimals in the device's number format.
  static std::string Fixed(AppContext& app, double value, int decimals);

  static void SetText(const Ref<Text>& label, std::string text);
  static void SetShown(const ObjectRef& object, bool shown);
  static void Play(const Ref<AudioManager>& audio, int clip);

  // Gives the buy button the HUD's picture of an affordable or an
  // unaffordable upgrade. Without a HUD the button keeps its picture.
  static void MarkAffordable(GameUI* hud, Image* button, bool affordable);

  // True when the wallet holds the price. Otherwise the HUD says how much is
  // missing ("Not enough money: 25 more"), so a refused press is never silent.
  static bool CanPay(AppContext& app, GameUI* hud, Wallet& wallet, double price);

  // A count raised by one, held at the top of the int range.
  static std::int32_t Incremented(std::int32_t value);

  // Buys one level of a milestone slot: pays its price, raises the slot's
  // count and grows the price in single precision (truncated, saturating).
  // False, changing nothing, for a slot outside the panel or too little money
  // (then the HUD says how much is missing, as CanPay does).
  static bool BuySlot(AppContext& app, GameUI* hud, Wallet* wallet, int slot,
                      std::array<std::int32_t, 3>& levels, std::vector<std::int32_t>& prices,
                      float growth);
};

}  // namespace dulcora
