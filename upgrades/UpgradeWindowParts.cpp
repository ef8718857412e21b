/*
 * Gives the upgrade windows their shared formatting, display and payment steps as static functions
 * that keep no state of their own. The helpers that show, play or recolour something skip a
 * reference that resolves to null, so callers can pass optional scene objects without checking
 * them first. A slot purchase runs through the affordability check, then the wallet, then the
 * slot's count and price, so a refusal leaves all three as they were.
 */
#include "upgrades/UpgradeWindowParts.h"

#include <limits>
#include <string_view>
#include <utility>

#include "core/FormatMoneys.h"
#include "core/GameBalance.h"
#include "core/Wallet.h"
#include "host/AppContext.h"
#include "host/GameObject.h"
#include "host/Image.h"
#include "host/Text.h"
#include "platform/Culture.h"
#include "platform/Localization.h"
#include "presentation/AudioManager.h"
#include "progression/GameUI.h"

namespace dulcora {

namespace {

constexpr std::string_view kNotEnoughMoney = "Not enough money, need";

}  // namespace

std::int32_t UpgradeWindowParts::NextProgress(std::int32_t counter) {
  return counter >= 9 ? 0 : counter + 1;
}

void UpgradeWindowParts::ShowProgress(Image* bar, std::int32_t counter) {
  if (bar != nullptr) bar->SetFillAmount(static_cast<float>(counter) / 10.0f);
}

std::string UpgradeWindowParts::Term(AppContext& app, const std::string& term) {
  const Localization* localization = app.services().localization;
  return localization != nullptr ? localization->Term(term) : term;
}

std::string UpgradeWindowParts::LevelText(AppContext& app, std::int64_t shownLevel) {
  return Term(app, "Level") + " " + std::to_string(shownLevel);
}

std::string UpgradeWindowParts::Money(AppContext& app, double amount) {
  return FormatMoneys::FormatMoney(amount, *app.services().culture);
}

std::string UpgradeWindowParts::Price(AppContext& app, double amount) {
  if (amount > 0) return Money(app, amount);
  return Term(app, "Free");
}

// Only compares and reports; taking the money is left to the caller. A balance equal to the price
// is enough, so a price of 0 passes with an empty wallet. With 10 held and a price of 15, the
// notice names the missing 5.
bool UpgradeWindowParts::CanPay(AppContext& app, GameUI* hud, Wallet& wallet,
                                double price) {
  const double balance = wallet.GetMoney();
  if (balance >= price) return true;
  if (hud != nullptr) {
    hud->ShowNotice(Term(app, std::string(kNotEnoughMoney)) + " " + Money(app, price - balance));
  }
  return false;
}

std::string UpgradeWindowParts::Fixed(AppContext& app, double value, int decimals) {
  return app.services().culture->Fixed(value, decimals);
}

void UpgradeWindowParts::SetText(const Ref<Text>& label, std::string text) {
  if (Text* t = label.get()) t->SetText(std::move(text));
}

void UpgradeWindowParts::SetShown(const ObjectRef& object, bool shown) {
  if (GameObject* o = object.get()) o->SetActive(shown);
}

void UpgradeWindowParts::Play(const Ref<AudioManager>& audio, int clip) {
  if (AudioManager* a = audio.get()) a->PlayAudio(clip);
}

void UpgradeWindowParts::MarkAffordable(GameUI* hud, Image* button, bool affordable) {
  if (hud != nullptr && button != nullptr) button->SetSprite(hud->ButtonsStage(affordable));
}

std::int32_t UpgradeWindowParts::Incremented(std::int32_t value) {
  return value < std::numeric_limits<std::int32_t>::max() ? value + 1 : value;
}

bool UpgradeWindowParts::BuySlot(AppContext& app, GameUI* hud, Wallet* wallet, int slot,
                                 std::array<std::int32_t, 3>& levels,
                                 std::vector<std::int32_t>& prices, float growth) {
  // The prices come in a vector whose length is independent of the three levels, so the slot is
  // checked against both before either is indexed.
  if (slot < 0 || slot >= static_cast<int>(levels.size()) ||
      static_cast<std::size_t>(slot) >= prices.size() || wallet == nullptr)
    return false;
  const auto i = static_cast<std::size_t>(slot);
  const std::int32_t price = prices[i];
  if (!CanPay(app, hud, *wallet, price)) return false;
  wallet->SetMoney(-static_cast<double>(price));
  levels[i] = Incremented(levels[i]);
  // The price just paid is the base of the next one: 15 with a growth of 2.7 gives 40.5, stored as
  // 40. The dropped fraction does not carry over to later purchases.
  const float grown = static_cast<float>(price) * growth;
  prices[i] = GameBalance::Truncate(static_cast<double>(grown));
  return true;
}

}  // namespace dulcora
