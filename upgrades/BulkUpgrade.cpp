/*
 * Prices and makes several presses of an upgrade window's paid button in one go. Each frame
 * OnFrame asks Planned for a forecast, which sums PriceAhead for presses 0, 1, 2 and so on, and
 * puts it on the button. Buy does not use that forecast: it reads the current price again before
 * each press and lets the window take the money. PriceAhead and Press probe the window object for
 * the same four components in the same order, so a new kind of window has to be added to both.
 */
#include "upgrades/BulkUpgrade.h"

#include <string>

#include "core/FormatMoneys.h"
#include "core/Wallet.h"
#include "host/AppContext.h"
#include "host/Button.h"
#include "host/Scene.h"
#include "host/Text.h"
#include "logistics/CarStorage.h"
#include "logistics/MainStorage.h"
#include "platform/Localization.h"
#include "production/ItemsCreator.h"
#include "shop/ShopLine.h"
#include "upgrades/CarStorageUpgrade.h"
#include "upgrades/UpgradeFactory.h"
#include "upgrades/UpgradeMainStorage.h"
#include "upgrades/UpgradesManager.h"

namespace dulcora {

void BulkUpgrade::Fields(FieldVisitor& f) {
  f("window", window);
  f("count", count);
  f("priceDisplayText", priceDisplayText);
  f("_wallet", _wallet);
}

void BulkUpgrade::Ops(OpBinder& b) {
  b("Buy", &BulkUpgrade::Buy);
}

void BulkUpgrade::OnSceneStart() {
  _wallet = scene().FindObjectOfType<Wallet>();
}

// With ahead at 0 this is the price charged now, otherwise the price after that many level-ups. A
// missing window object, component, line, machine, truck or storage gives -1.
double BulkUpgrade::PriceAhead(std::int32_t ahead) {
  GameObject* w = window.get();
  if (w == nullptr) return -1;
  // Each as its window charges it: the seller window its own price field
  // (widened from single precision), the others the object's price.
  if (auto* seller = w->GetComponent<UpgradesManager>()) {
    ShopLine* line = seller->Line();
    if (line == nullptr) return -1;
    if (ahead == 0) return seller->priceUpgrade;
    return static_cast<double>(static_cast<float>(line->CostAtLevel(line->LevelSeller() + ahead)));
  }
  if (auto* factory = w->GetComponent<UpgradeFactory>()) {
    ItemsCreator* machine = factory->Machine();
    if (machine == nullptr) return -1;
    return ahead == 0 ? machine->CostUpgrade() : machine->CostAtLevel(machine->_itemLevel + ahead);
  }
  if (auto* trucks = w->GetComponent<CarStorageUpgrade>()) {
    CarStorage* truck = trucks->Truck();
    if (truck == nullptr) return -1;
    return static_cast<double>(ahead == 0 ? truck->CostUpgrade()
                                          : truck->CostAtLevel(truck->GetCarLevel() + ahead));
  }
  if (auto* main = w->GetComponent<UpgradeMainStorage>()) {
    MainStorage* storage = main->_mainStorage.get();
    if (storage == nullptr) return -1;
    // The storage cost is grown step by step from the current one: ahead 2 gives
    // GrownCost(GrownCost(cost)).
    std::int32_t cost = storage->CostUpgrade();
    for (std::int32_t k = 0; k < ahead; ++k) cost = MainStorage::GrownCost(cost);
    return static_cast<double>(cost);
  }
  return -1;
}

// In Max mode with 25 in the wallet and prices of 10, 12 and 15, the sums run 10, 22, 37. The
// third is too much, so the plan is 2 presses for 22.
BulkUpgrade::Plan BulkUpgrade::Planned() {
  Plan plan;
  Wallet* wallet = _wallet.get();
  if (wallet == nullptr) return plan;
  const double money = wallet->GetMoney();
  const std::int32_t most = count > 0 ? count : kMostPresses;
  for (std::int32_t k = 0; k < most; ++k) {
    const double price = PriceAhead(k);
    if (price < 0) break;
    // Judged on the first press alone: a ×10 button stays enabled when the money covers just three
    // presses, and Buy then makes those three.
    if (k == 0) plan.affordable = money >= price;
    // Max counts what the money covers; ×10 tells what all ten cost.
    if (count <= 0 && plan.total + price > money) break;
    plan.total += price;
    ++plan.presses;
  }
  return plan;
}

void BulkUpgrade::Press() {
  GameObject* w = window.get();
  if (w == nullptr) return;
  if (auto* seller = w->GetComponent<UpgradesManager>()) return seller->UpgradeSeller();
  if (auto* factory = w->GetComponent<UpgradeFactory>()) return factory->UpgradeFactoryButton();
  if (auto* trucks = w->GetComponent<CarStorageUpgrade>()) return trucks->UpgradeStorage();
  if (auto* main = w->GetComponent<UpgradeMainStorage>()) return main->UpgradeButton();
}

void BulkUpgrade::Buy() {
  Wallet* wallet = _wallet.get();
  if (wallet == nullptr) return;
  const std::int32_t most = count > 0 ? count : kMostPresses;
  for (std::int32_t k = 0; k < most; ++k) {
    // Ahead stays 0 because each successful press has already moved the window on to its next
    // price.
    const double price = PriceAhead(0);
    if (price < 0 || wallet->GetMoney() < price) return;
    const double before = wallet->GetMoney();
    Press();
    // The window said no (or charged nothing): pressing again would not help.
    if (!(wallet->GetMoney() < before)) return;
  }
}

void BulkUpgrade::OnFrame(float) {
  const Plan plan = Planned();
  if (Button* button = GetComponent<Button>()) button->SetInteractable(plan.affordable);
  Text* label = priceDisplayText.get();
  if (label == nullptr) return;
  const Localization* words = app().services().localization;
  const std::string presses = count > 0 ? "\u00d7" + std::to_string(count)
                                        : (words != nullptr ? words->Term("Max") : std::string("Max")) +
                                              " \u00d7" + std::to_string(plan.presses);
  // In Max mode with less money than the first price, the label reads ×0 over a dash.
  const std::string total =
      plan.total > 0 ? FormatMoneys::FormatMoney(plan.total, *app().services().culture) : "-";
  const std::string text = presses + "<br>" + total;
  if (label->text != text) label->SetText(text);
}

}  // namespace dulcora
