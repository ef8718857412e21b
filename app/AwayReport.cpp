/*
 * Builds the JSON message that describes an offline payout. It takes the amount already held by
 * the scene's OfflineEarning, splits it over the opened shop lines in proportion to their income a
 * minute, and adds the ids of the window, its button and the buttons that forfeit the money. The
 * amount must therefore be set before Make is called.
 */
#include "app/AwayReport.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/FormatMoneys.h"
#include "host/Button.h"
#include "host/Scene.h"
#include "production/FactoryLineSeller.h"
#include "progression/OfflineEarning.h"
#include "shop/OpenShopLine.h"
#include "shop/ShopLine.h"

namespace dulcora {

std::optional<nlohmann::json> AwayReport::Make(Scene& scene, const Culture& culture) {
  OfflineEarning* offline = scene.FindObjectOfType<OfflineEarning>();
  // Written as a negated comparison so that NaN is turned away too; a test for <= 0 would let it
  // through.
  if (offline == nullptr || !(offline->_offlineMoneyEarn > 0)) return std::nullopt;
  const double total = offline->_offlineMoneyEarn;
  const double seconds = offline->GetOfflineTime();

  // Each opened checkout earns its sale's income a minute (with a seller
  // manager, and the gating line's manager); the minutes paid are what makes
  // those rates the whole amount, so the shares add up to it exactly.
  const double gate =
      offline->lineManager ? static_cast<double>(offline->lineManager->LineAutomatic()) : 0.0;
  const int opened = offline->_openShopLine ? offline->_openShopLine->GetCountShopOpened : 0;
  std::vector<std::pair<int, double>> rates;
  double perMinute = 0;
  // The opened count and the list length both bound the loop, as the count comes from another
  // object.
  for (int i = 0; i < opened && i < static_cast<int>(offline->shopLines.size()); ++i) {
    ShopLine* line = offline->shopLines[static_cast<std::size_t>(i)].get();
    if (line == nullptr) continue;
    const double rate = line->EarnMoney() * static_cast<double>(line->SellingManager()) * gate;
    // Keeps the index in shopLines, because skipped null entries would shift the positions in
    // rates.
    rates.emplace_back(i, rate);
    perMinute += rate;
  }
  // A total of 600 at rates of 20 and 40 a minute gives 10 minutes, hence shares of 200 and 400.
  // With no positive rate, as when the gate is 0, the minutes fall back to the time away up to the
  // cap and no shares are listed.
  const double credited = perMinute > 0 ? total / perMinute
                                        : std::min(seconds / 60.0, OfflineEarning::kCapMinutes);
  nlohmann::json lines = nlohmann::json::array();
  if (perMinute > 0)
    for (const auto& [i, rate] : rates) {
      const double share = credited * rate;
      lines.push_back(
          {{"line", i}, {"amount", share}, {"text", FormatMoneys::FormatMoney(share, culture)}});
    }

  // The controls that close the window without collecting.
  nlohmann::json forfeit = nlohmann::json::array();
  scene.ForEachObject([&](GameObject& o) {
    // The binding must point at this OfflineEarning's own object; a CloseWindow bound to another
    // object does not count.
    if (const Button* b = o.GetComponent<Button>())
      for (const ButtonBinding& bind : b->onClick)
        if (bind.component == "OfflineEarning" && bind.op == "CloseWindow" &&
            bind.target.get() == &offline->gameObject()) {
          forfeit.push_back(o.id());
          // One matching binding is enough; going on could list the same button twice.
          break;
        }
    return true;
  });
  const GameObject* window = offline->offlineWrapper.get();
  const GameObject* button = offline->offlineButton.get();
  // A missing window or button is sent as null, so the keys are there either way. The margin of
  // 1e-9 lets minutes that the division left a hair below the cap still count as capped.
  return nlohmann::json{{"type", "away"},
                        {"window", window ? nlohmann::json(window->id()) : nlohmann::json(nullptr)},
                        {"button", button ? nlohmann::json(button->id()) : nlohmann::json(nullptr)},
                        {"seconds", std::round(seconds)},
                        {"creditedMinutes", credited},
                        {"capped", credited >= OfflineEarning::kCapMinutes - 1e-9},
                        {"total", total},
                        {"totalText", FormatMoneys::FormatMoney(total, culture)},
                        {"doubledText", FormatMoneys::FormatMoney(total * 2, culture)},
                        {"lines", lines},
                        {"forfeit", forfeit}};
}

}  // namespace dulcora
