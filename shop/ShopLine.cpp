/*
 * Runs the sales of one shop line. A sale starts in SellingBefore, either from a tap or from
 * OnFrame when a manager is hired and goods are in stock. OnFrame then counts timer down and calls
 * Selling, which pays, takes goods from the storage and moves the customers on. _isActive marks
 * the time in between, and both starters respect it. Level, manager count and sale time are saved
 * under _id, while earnings and costs are worked out again from the level.
 */
#include "shop/ShopLine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/FormatMoneys.h"
#include "core/GameBalance.h"
#include "core/SaveKeys.h"
#include "core/Wallet.h"
#include "host/Animator.h"
#include "host/AppContext.h"
#include "host/GameObject.h"
#include "host/Image.h"
#include "host/ParticleSystem.h"
#include "host/Scene.h"
#include "host/Text.h"
#include "logistics/MainStorage.h"
#include "platform/Localization.h"
#include "platform/Store.h"
#include "presentation/AudioManager.h"
#include "progression/Tutorial.h"
#include "shop/Buyer.h"

namespace dulcora {

namespace {

// Where each of the first six customers starts, by its place in the list; the
// NextStep that follows sends the first to the counter.
constexpr std::int32_t kStartPositions[] = {3, 2, 1, 0, -1, 4};

// The tutorial step that a sale advances.
constexpr int kSellStep = 4;

// Counts stop one short of the top of the range, so that shown values such as
// level + 1 stay in it too.
std::int32_t Incremented(std::int32_t value) {
  return value < std::numeric_limits<std::int32_t>::max() - 1 ? value + 1 : value;
}

}  // namespace

void ShopLine::Fields(FieldVisitor& f) {
  f("_id", _id);
  f("_manager", _manager);
  f("_buyers", _buyers);
  f("_points", _points);
  f("_managerTimerDisplay", _managerTimerDisplay);
  f("_coinTextPrefab", _coinTextPrefab);
  f("_coinText", _coinText);
  f("sellerManager", sellerManager);
  f("buttonSellerManager", buttonSellerManager);
  f("costUpgrade", costUpgrade);
  f("coastSellerManager", coastSellerManager);
  f("_levelDisplayText", _levelDisplayText);
  f("upgradeParticle", upgradeParticle);
  f("_managerTimer", _managerTimer);
  f("_earnMoney", _earnMoney);
  f("timer", timer);
  f("_agentSpeed", _agentSpeed);
  f("_clone", _clone);
  f("_sellingManager", _sellingManager);
  f("_levelSeller", _levelSeller);
  f("_isActive", _isActive);
  f("_isTutorial", _isTutorial);
  f("_mainStorage", _mainStorage);
  f("_wallet", _wallet);
  f("_audioManager", _audioManager);
  f("_tutorial", _tutorial);
}

void ShopLine::Ops(OpBinder& b) {
  b("SellButton", &ShopLine::SellButton);
  b("UpdateEarnMoney", &ShopLine::UpdateEarnMoney);
  b("UpgradeSeller", &ShopLine::UpgradeSeller);
  b("HireSellerManager", &ShopLine::HireSellerManager);
  b("CheckSellerManager", &ShopLine::CheckSellerManager);
  b("UpgradeSpeedManager", &ShopLine::UpgradeSpeedManager);
  b("UseProduct", &ShopLine::UseProduct);
  b("SellingBefore", &ShopLine::SellingBefore);
  b("Selling", &ShopLine::Selling);
  b("GetId", &ShopLine::GetId);
  b("LevelSeller", &ShopLine::LevelSeller);
  b("EarnMoney", &ShopLine::EarnMoney);
  b("ManagerTimer", &ShopLine::ManagerTimer);
  b("GetCostUpgrade", &ShopLine::GetCostUpgrade);
  b("CoastSellerManager", &ShopLine::CoastSellerManager);
  b("SellingManager", &ShopLine::SellingManager);
}

// The level is loaded before the label and the earnings, which both depend on it. If no sale time
// is saved yet, the field's own value becomes the first saved one.
void ShopLine::OnCreate() {
  Store& store = *app().services().store;
  // Managers hired before the tutorial was done come back only once it is:
  // a tutorial that starts over must be able to ask for the hire again.
  if (store.HasKey(SaveKeys::TutorialDone()))
    _sellingManager = store.GetInt(SaveKeys::SellingManager(_id));
  _levelSeller = store.GetInt(SaveKeys::LevelSeller(_id));
  if (store.HasKey(SaveKeys::ManagerTimer(_id))) {
    _managerTimer = store.GetFloat(SaveKeys::ManagerTimer(_id));
  } else {
    store.SetFloat(SaveKeys::ManagerTimer(_id), _managerTimer);
  }
  UpdateLevelText();
  UpdateEarnMoney();
  _tutorial = scene().FindObjectOfType<Tutorial>();
}

void ShopLine::OnSceneStart() {
  _mainStorage = scene().FindObjectOfType<MainStorage>();
  _audioManager = scene().FindObjectOfType<AudioManager>();
  _wallet = scene().FindObjectOfType<Wallet>();
  if (GameObject* coin = _coinTextPrefab.get()) {
    // The template is inactive, so its label is looked for among inactive objects.
    std::vector<Text*> found;
    coin->CollectInChildren(found, true);
    _coinText = found.empty() ? nullptr : found.front();
  }
  CheckSellerManager();
  // Path, start index and first step go in this order, because NextStep needs both of the others.
  // The first buyer starts at 3 and steps to 4, the counter; the one at -1 steps to point 0.
  // Buyers after the sixth keep the index they had.
  for (const Ref<Buyer>& buyer : _buyers)
    if (Buyer* b = buyer.get()) b->SetPoints(_points);
  for (std::size_t i = 0; i < _buyers.size() && i < std::size(kStartPositions); ++i)
    if (Buyer* b = _buyers[i].get()) b->_currentPosition = kStartPositions[i];
  for (const Ref<Buyer>& buyer : _buyers)
    if (Buyer* b = buyer.get()) b->NextStep();
}

// The bar shows the share of the sale time that is left. The frame that finds timer at 0 or less
// completes the sale, and a managed line with goods left starts the next one in that same frame. A
// running sale returns early, so the manager does not restart it.
void ShopLine::OnFrame(float dt) {
  if (timer > 0.0f && _isActive) {
    if (Image* bar = _managerTimerDisplay.get()) bar->SetFillAmount(timer / _managerTimer);
    timer -= dt;
    return;
  }
  if (timer <= 0.0f && _isActive) {
    _isActive = false;
    Selling();
  }
  if (_sellingManager >= 1 && Stock() >= 1) SellingBefore();
}

void ShopLine::SellButton() {
  if (Stock() < 1 || _isActive) return;
  // With a manager a tap starts no sale, as OnFrame does that, but it still counts for the
  // tutorial step below.
  if (_sellingManager < 1) {
    timer = _managerTimer;
    SellingBefore();
  }
  if (Tutorial* tutorial = _tutorial.get();
      tutorial != nullptr && tutorial->TutorialStep() == kSellStep && !_isTutorial) {
    _isTutorial = true;
    tutorial->SetStep();
  }
}

void ShopLine::SellingBefore() {
  _isActive = true;
  if (Animator* seller = _manager.get()) seller->SetTrigger("next");
  for (const Ref<Buyer>& buyer : _buyers)
    if (Buyer* b = buyer.get()) b->UseAnimation(1.0f);
}

void ShopLine::Selling() {
  // Refilled here because a sale started by the manager does not set the timer; left at 0, it
  // would end the next sale a frame later.
  timer = _managerTimer;
  if (Wallet* wallet = _wallet.get()) wallet->SetMoney(_earnMoney);
  // The earning is paid in full even when other lines emptied the storage
  // meanwhile; the sale takes what is left.
  if (MainStorage* storage = _mainStorage.get()) {
    const int goods = UseProduct();
    const int stock = storage->MainStorages();
    storage->UseMainStorage(goods > stock ? stock : goods);
  }
  for (const Ref<Buyer>& buyer : _buyers)
    if (Buyer* b = buyer.get()) b->NextStep();
  GameObject* coin = _coinTextPrefab.get();
  if (coin != nullptr) {
    // The label belongs to the template, so its text is set before the copy is made.
    if (Text* label = _coinText.get())
      label->SetText(FormatMoneys::FormatMoney(_earnMoney, *app().services().culture));
    const Vec3 at =
        (_manager ? _manager->gameObject().position() : gameObject().position()) + kCoinOffset;
    GameObject* copy = scene().Instantiate(*coin, at);
    copy->SetLocalEulerAngles({});
    _clone = copy;
  }
  if (AudioManager* audio = _audioManager.get()) audio->PlayAudio(kSaleSound);
  Store& store = *app().services().store;
  // Written only when the key is absent, so a value already saved there survives later sales.
  if (!store.HasKey(SaveKeys::Tutorial())) store.SetInt(SaveKeys::Tutorial(), 1);
  if (coin != nullptr) scene().Destroy(_clone.get(), kCoinLifetime);
}

// Growth compounds per level: a base of 100 with a growth of 1.5 would cost 225 at level 2, and
// level 0 costs the base itself.
std::int32_t ShopLine::CostAtLevel(std::int32_t level) {
  return GameBalance::Truncate(
      Row().BaseUpgradeCost *
      std::pow(GameBalance::Of(app()).ShopUpgradeCostGrowth, static_cast<double>(level)));
}

// Refreshes costUpgrade along with the earning. Selling pays the stored _earnMoney, so a new level
// or multiplier counts only after this has run. A base of 10, a growth of 1.2 and a multiplier of
// 2 would give 24 at level 1.
double ShopLine::UpdateEarnMoney() {
  const ShopLineBalance& row = Row();
  const double level = static_cast<double>(_levelSeller);
  const GameBalance& balance = GameBalance::Of(app());
  costUpgrade = CostAtLevel(_levelSeller);
  _earnMoney = row.BaseIncome * std::pow(balance.ShopEarningGrowth, level) *
               static_cast<double>(balance.SellerMultiplier);
  return _earnMoney;
}

// Worked out on each call, so it follows the level at once. A base use of 3 with a coefficient of
// 2 would take 12 goods at level 2.
int ShopLine::UseProduct() {
  const ShopLineBalance& row = Row();
  return GameBalance::Truncate(
      static_cast<double>(row.UseProduct) *
      std::pow(static_cast<double>(row.BaseCoefficientProduct), static_cast<double>(_levelSeller)));
}

// Charges nothing itself. The sale time shrinks only while it is above kShortestSale. A countdown
// already running keeps its remaining time; the new length applies from the next refill.
void ShopLine::UpgradeSeller() {
  _levelSeller = Incremented(_levelSeller);
  if (_managerTimer > kShortestSale) _managerTimer -= kSaleStep;
  Store& store = *app().services().store;
  store.SetInt(SaveKeys::LevelSeller(_id), _levelSeller);
  store.SetFloat(SaveKeys::ManagerTimer(_id), _managerTimer);
  if (ParticleSystem* effect = upgradeParticle.get()) effect->Play();
  UpdateLevelText();
  UpdateEarnMoney();
  UpgradeSpeedManager();
}

// The bounds are exclusive: a sale time of exactly 4 gives speed 2.5, exactly 3 gives 3.0, and 2
// or less gives 3.5.
void ShopLine::UpgradeSpeedManager() {
  const float d = _managerTimer;
  _agentSpeed = d > 4.0f ? 2.0f : d > 3.0f ? 2.5f : d > 2.0f ? 3.0f : 3.5f;
  for (const Ref<Buyer>& buyer : _buyers)
    if (Buyer* b = buyer.get()) b->UpdateAgentSpeed(_agentSpeed);
}

void ShopLine::HireSellerManager() {
  _sellingManager = Incremented(_sellingManager);
  app().services().store->SetInt(SaveKeys::SellingManager(_id), _sellingManager);
  CheckSellerManager();
}

// Leaves the scene as it is without a manager, so the figure must start hidden and the hire button
// shown. OpenShopLine calls this too, for each open line.
void ShopLine::CheckSellerManager() {
  if (_sellingManager <= 0) return;
  if (GameObject* figure = sellerManager.get()) figure->SetActive(true);
  if (GameObject* hire = buttonSellerManager.get()) hire->SetActive(false);
}

// Without a storage this is 0, so neither a tap nor a manager starts a sale.
int ShopLine::Stock() {
  MainStorage* storage = _mainStorage.get();
  return storage != nullptr ? storage->MainStorages() : 0;
}

const ShopLineBalance& ShopLine::Row() {
  // An index outside the table is a scene mistake; it reads the nearest row
  // rather than memory past the table.
  const auto& rows = GameBalance::Of(app()).ShopLines;
  const auto last = static_cast<std::int32_t>(rows.size()) - 1;
  // The table needs at least one row, since clamp requires 0 <= last. With four rows, an _id of 7
  // would read row 3.
  return rows[static_cast<std::size_t>(std::clamp(_id, 0, last))];
}

void ShopLine::UpdateLevelText() {
  if (Text* label = _levelDisplayText.get())
    label->SetText(app().services().localization->Term("Level") + "<br>" +
                   std::to_string(static_cast<std::int64_t>(_levelSeller) + 1));
}

}  // namespace dulcora
