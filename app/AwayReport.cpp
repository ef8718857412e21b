#include "app/AwayReport.h"

#include <algorithm>
#include <cmath>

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
  if (offline == nullptr || !(offline->_offlineMoneyEarn > 0)) return std::nullopt;
  const double total = offline->_offlineMoneyEarn;
  const double seconds = offline->GetOfflineTime();
  const double credited = std::min(seconds / 60.0, OfflineEarning::kCapMinutes);

  // Each opened checkout's share, as the scene start added them up. Shown
  // only when they make the whole amount: the report never tells another sum.
  nlohmann::json lines = nlohmann::json::array();
  const double gate =
      offline->lineManager ? static_cast<double>(offline->lineManager->LineAutomatic()) : 0.0;
  const int opened = offline->_openShopLine ? offline->_openShopLine->GetCountShopOpened : 0;
  double sum = 0;
  for (int i = 0; i < opened && i < static_cast<int>(offline->shopLines.size()); ++i) {
    ShopLine* line = offline->shopLines[static_cast<std::size_t>(i)].get();
    if (line == nullptr) continue;
    const double share =
        credited * line->EarnMoney() * static_cast<double>(line->SellingManager()) * gate;
    sum += share;
    lines.push_back({{"line", i}, {"amount", share}, {"text", FormatMoneys::FormatMoney(share, culture)}});
  }
  if (std::abs(sum - total) > 1e-6 * total) lines = nlohmann::json::array();

  // The controls that close the window without collecting.
  nlohmann::json forfeit = nlohmann::json::array();
  scene.ForEachObject([&](GameObject& o) {
    if (const Button* b = o.GetComponent<Button>())
      for (const ButtonBinding& bind : b->onClick)
        if (bind.component == "OfflineEarning" && bind.op == "CloseWindow" &&
            bind.target.get() == &offline->gameObject()) {
          forfeit.push_back(o.id());
          break;
        }
    return true;
  });
  const GameObject* window = offline->offlineWrapper.get();
  return nlohmann::json{{"type", "away"},
                        {"window", window ? nlohmann::json(window->id()) : nlohmann::json(nullptr)},
                        {"seconds", std::round(seconds)},
                        {"creditedMinutes", credited},
                        {"capped", seconds / 60.0 >= OfflineEarning::kCapMinutes},
                        {"total", total},
                        {"totalText", FormatMoneys::FormatMoney(total, culture)},
                        {"doubledText", FormatMoneys::FormatMoney(total * 2, culture)},
                        {"lines", lines},
                        {"forfeit", forfeit}};
}

}  // namespace dulcora
