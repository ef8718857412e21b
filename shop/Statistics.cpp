#include "shop/Statistics.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "core/FormatMoneys.h"
#include "core/PlayerData.h"
#include "host/AppContext.h"
#include "host/GameObject.h"
#include "host/Scene.h"
#include "host/Text.h"
#include "monetisation/MAXReward.h"
#include "platform/Culture.h"
#include "platform/Localization.h"
#include "production/ItemsCreator.h"
#include "shop/OpenShopLine.h"
#include "shop/ShopLine.h"

namespace dulcora {

namespace {

// A rate over an average of zero (a scene without its lines or machines) has
// no meaningful value; it reads as none.
float PerMinute(float average) {
  const float rate = 60.0f / average;
  return std::isfinite(rate) ? rate : 0.0f;
}

}  // namespace

void Statistics::Fields(FieldVisitor& f) {
  f("statisticWrapper", statisticWrapper);
  f("totalIncomeDisplayText", totalIncomeDisplayText);
  f("profitBuyerDisplayText", profitBuyerDisplayText);
  f("productionDisplayText", productionDisplayText);
  f("timeCheckoutDisplayText", timeCheckoutDisplayText);
  f("_shopLine", _shopLine);
  f("_itemsCreator", _itemsCreator);
  f("_openShopLine", _openShopLine);
  f("_playerData", _playerData);
  f("_isOpen", _isOpen);
}

void Statistics::Ops(OpBinder& b) {
  b("OpenCloseWindow", &Statistics::OpenCloseWindow);
}

void Statistics::OnSceneStart() {
  _openShopLine = scene().FindObjectOfType<OpenShopLine>();
  _playerData = scene().FindObjectOfType<PlayerData>();
}

void Statistics::OpenCloseWindow() {
  _isOpen = !_isOpen;
  if (GameObject* window = statisticWrapper.get()) window->SetActive(_isOpen);
  UpdateTexts();
  MAXReward::ShowInterstitial();
}

std::string Statistics::Term(std::string_view term) {
  const Localization* localization = app().services().localization;
  return localization != nullptr ? localization->Term(term) : std::string(term);
}

void Statistics::UpdateTexts() {
  double e[kCounted] = {};
  float t[kCounted] = {};
  std::int32_t s[kCounted] = {};
  float c[kCounted] = {};
  std::int32_t q[kCounted] = {};
  std::int32_t o[kCounted] = {};
  OpenShopLine* open = _openShopLine.get();
  const PlayerData* player = _playerData.get();
  for (int i = 0; i < kCounted; ++i) {
    if (ShopLine* line = At(_shopLine, i)) {
      e[i] = line->EarnMoney();
      t[i] = line->ManagerTimer();
    }
    // The first line is open in every game.
    s[i] = open != nullptr ? open->GetShopStatus(i) : (i == 0 ? 1 : 0);
    if (const ItemsCreator* machine = At(_itemsCreator, i)) {
      c[i] = machine->CreateTimer();
      q[i] = machine->QtyProduction();
    }
    if (player != nullptr) o[i] = player->_openedFactoryLine[static_cast<std::size_t>(i)];
  }
  const Culture& culture = *app().services().culture;

  // Income per minute: the open lines' earnings at the average sale rate of
  // all three lines, open or not.
  const double earning = e[0] + e[1] * s[1] + e[2] * s[2];
  const float saleTime = (t[0] + t[1] + t[2]) / 3.0f;
  const double salesPerMinute = static_cast<double>(PerMinute(saleTime));
  if (Text* label = totalIncomeDisplayText.get())
    label->SetText(FormatMoneys::FormatMoney(earning * salesPerMinute, culture) + Term("/min"));
  if (Text* label = profitBuyerDisplayText.get())
    label->SetText(FormatMoneys::FormatMoney(earning, culture));

  // Production per minute, the same way over the machines.
  // Wide sums: saturated counts must not overflow on their way to a float.
  const std::int64_t quantity =
      std::int64_t{q[0]} + std::int64_t{q[1]} * o[1] + std::int64_t{q[2]} * o[2];
  const float createTime = (c[0] + c[1] + c[2]) / 3.0f;
  const float produced = PerMinute(createTime) * static_cast<float>(quantity);
  if (Text* label = productionDisplayText.get())
    label->SetText(culture.Fixed(static_cast<double>(produced), 1) + Term("/min"));

  // The average sale of the open lines.
  const float openTime = t[0] + t[1] * static_cast<float>(s[1]) + t[2] * static_cast<float>(s[2]);
  const std::int64_t openLines = std::int64_t{s[0]} + s[1] + s[2];
  const float checkout = openLines != 0 ? openTime / static_cast<float>(openLines) : 0.0f;
  if (Text* label = timeCheckoutDisplayText.get())
    label->SetText(culture.Fixed(static_cast<double>(checkout), 2) + " " + Term("sec"));
}

}  // namespace dulcora
