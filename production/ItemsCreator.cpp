#include "production/ItemsCreator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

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
#include "platform/Localization.h"
#include "platform/Store.h"
#include "production/FactoryLineSeller.h"
#include "production/ItemTranslate.h"
#include "progression/Tutorial.h"
#include "upgrades/UpgradeItems.h"

namespace dulcora {

namespace {

// The tutorial step that a tap on a factory machine completes.
constexpr int kTutorialTapStep = 2;

}  // namespace

void ItemsCreator::Fields(FieldVisitor& f) {
  f("_id", _id);
  f("clickParticle", clickParticle);
  f("cooldownBar", cooldownBar);
  f("upgradeParticle", upgradeParticle);
  f("animatorTapPlatform", animatorTapPlatform);
  f("levelDisplayText", levelDisplayText);
  f("lineManager", lineManager);
  f("factoryCoefQty", factoryCoefQty);
  f("_createTimer", _createTimer);
  f("_cakeSpeed", _cakeSpeed);
  f("_animationSpeed", _animationSpeed);
  f("ItemTranslateList", ItemTranslateList);
  f("_cakes", _cakes);
  f("_points", _points);
  f("_upgradeItems", _upgradeItems);
  f("_itemLevel", _itemLevel);
  f("_qtyProduction", _qtyProduction);
  f("_wallet", _wallet);
  f("_animator", _animator);
  f("_clone", _clone);
  f("_timer", _timer);
  f("_lineAutomatic", _lineAutomatic);
  f("_timerCakeDone", _timerCakeDone);
  f("_costUpgrade", _costUpgrade);
  f("_tutorial", _tutorial);
  f("_isTutorial", _isTutorial);
}

void ItemsCreator::Ops(OpBinder& b) {
  b("Click", &ItemsCreator::Click);
  b("UpdateSpeed", &ItemsCreator::UpdateSpeed);
  b("UpdateItemLevel", &ItemsCreator::UpdateItemLevel);
  b("QtyUpdate", &ItemsCreator::QtyUpdate);
  b("UpdateCakeData", &ItemsCreator::UpdateCakeData);
  b("HireManager", &ItemsCreator::HireManager);
}

void ItemsCreator::OnCreate() {
  ItemTranslateList.clear();
  _wallet = scene().FindObjectOfType<Wallet>();

  const Store& store = *app().services().store;
  if (store.HasKey(SaveKeys::CakeSpeed(_id))) _cakeSpeed = store.GetFloat(SaveKeys::CakeSpeed(_id));
  if (store.HasKey(SaveKeys::CreateTimer(_id)))
    _createTimer = store.GetFloat(SaveKeys::CreateTimer(_id));
  // Never written; whatever it holds is replaced by the computed price below.
  if (store.HasKey(SaveKeys::ItemCostUpgrade(_id)))
    _costUpgrade = store.GetInt(SaveKeys::ItemCostUpgrade(_id));
  _itemLevel = store.GetInt(SaveKeys::ItemLevel(_id));
  _lineAutomatic = store.GetInt(SaveKeys::LineAutomaticCreator(_id));
  _animationSpeed = store.HasKey(SaveKeys::AnimationSpeed(_id))
                        ? store.GetFloat(SaveKeys::AnimationSpeed(_id))
                        : 1.0f;

  // The first line adopts the products the scene starts with.
  if (_id == 0)
    for (ItemTranslate* item : scene().FindObjectsOfType<ItemTranslate>())
      ItemTranslateList.emplace_back(item);

  _tutorial = scene().FindObjectOfType<Tutorial>();

  QtyUpdate();
  UpdateCakeData();

  for (const Ref<ItemTranslate>& ref : ItemTranslateList) {
    ItemTranslate* item = ref.get();
    if (item == nullptr) continue;
    item->PointsPosition = _points;
    item->_upgradeItems = _upgradeItems;
    item->speed = _cakeSpeed;
    item->_ItemsCreator = this;
    item->Qty = _qtyProduction;
    // A product placed in the scene without a storage would have nowhere to
    // deliver; it belongs to this line's.
    if (!item->_LineManager) item->_LineManager = lineManager;
  }
}

int ItemsCreator::QtyUpdate() {
  if (Text* label = levelDisplayText.get()) {
    const Localization* localization = app().services().localization;
    const std::string term = localization != nullptr ? localization->Term("Level") : "Level";
    label->SetText(term + "<br>" + std::to_string(static_cast<std::int64_t>(_itemLevel) + 1));
  }
  // factoryCoefQty units for levels 0 to 9, twice that for 10 to 19, ...
  const double tens = std::ceil((static_cast<double>(_itemLevel) + 1.0) / 10.0);
  _qtyProduction = GameBalance::Truncate(static_cast<double>(factoryCoefQty) * tens);
  return _qtyProduction;
}

double ItemsCreator::CostAtLevel(std::int32_t level) {
  const auto& rows = GameBalance::Of(app()).FactoryLine;
  // A line index outside the table keeps the price it has.
  if (_id < 0 || static_cast<std::size_t>(_id) >= rows.size()) return _costUpgrade;
  const FactoryLineBalance& row = rows[static_cast<std::size_t>(_id)];
  return row.BaseUpgradeCost * std::pow(row.BaseUpgradeCoefficient, level);
}

void ItemsCreator::UpdateCakeData() {
  _costUpgrade = CostAtLevel(_itemLevel);
  // Products made from now on copy these; those on the conveyor keep theirs.
  for (const ObjectRef& cake : _cakes) {
    if (!cake) continue;
    ItemTranslate* item = cake->GetComponent<ItemTranslate>();
    if (item == nullptr) continue;
    item->PointsPosition = _points;
    item->_upgradeItems = _upgradeItems;
    item->speed = _cakeSpeed;
    item->_LineManager = lineManager;
    item->_ItemsCreator = this;
    item->Qty = _qtyProduction;
  }
}

void ItemsCreator::Click() {
  if (_timerCakeDone > 0.0f) return;
  if (Animator* animator = _animator.get()) animator->SetTrigger("create");
  if (_cakes.empty() || _points.empty()) return;
  const std::size_t index = _itemLevel >= 0 && static_cast<std::size_t>(_itemLevel) < _cakes.size()
                                ? static_cast<std::size_t>(_itemLevel)
                                : _cakes.size() - 1;
  GameObject* cake = _cakes[index].get();
  if (cake == nullptr) return;
  GameObject* copy = scene().Instantiate(*cake, _points.back());
  copy->SetLocalEulerAngles({0, 0, 0});
  _clone = copy;
  if (ItemTranslate* item = copy->GetComponent<ItemTranslate>())
    ItemTranslateList.emplace_back(item);
  _timerCakeDone = kCooldown;
}

void ItemsCreator::OnTap() {
  if (_lineAutomatic > 0) return;
  if (ParticleSystem* particle = clickParticle.get()) particle->Play();
  Click();
  // Every waiting product moves on one point, the one just made included.
  PruneRemoved();
  for (const Ref<ItemTranslate>& ref : ItemTranslateList) {
    ItemTranslate* item = ref.get();
    if (item == nullptr || !item->isActive) continue;
    ++item->_pointCounter;
    item->isActive = false;
    item->speed = _cakeSpeed;
  }
  if (Animator* platform = animatorTapPlatform.get()) platform->SetTrigger("tap");
  if (Tutorial* tutorial = _tutorial.get();
      tutorial != nullptr && tutorial->TutorialStep() == kTutorialTapStep && !_isTutorial) {
    tutorial->SetStep();
    _isTutorial = true;
  }
}

void ItemsCreator::OnFrame(float dt) {
  if (_timerCakeDone > 0.0f) _timerCakeDone -= dt;
  if (Image* bar = cooldownBar.get()) {
    const bool cooling = _timerCakeDone > 0.0f && _lineAutomatic <= 0;
    if (bar->gameObject().activeSelf() != cooling) bar->gameObject().SetActive(cooling);
    if (cooling) bar->SetFillAmount(_timerCakeDone / kCooldown);
  }
  if (_lineAutomatic <= 0) return;
  // The timer restarts even when the cooldown refused the creation.
  if (_timer <= 0.0f) {
    Click();
    _timer = _createTimer;
  } else {
    _timer -= dt;
  }
}

void ItemsCreator::UpdateSpeed() {
  if (_itemLevel < kSpeedLevelLimit) {
    _animationSpeed += 0.04f;
    _createTimer -= 0.02f;
    _cakeSpeed += 0.0001f;
  }
  Store& store = *app().services().store;
  store.SetFloat(SaveKeys::AnimationSpeed(_id), _animationSpeed);
  store.SetFloat(SaveKeys::CakeSpeed(_id), _cakeSpeed);
  store.SetFloat(SaveKeys::CreateTimer(_id), _createTimer);
  UpdateItemLevel();
  QtyUpdate();
  UpdateCakeData();
  if (ParticleSystem* particle = upgradeParticle.get()) particle->Play();
}

void ItemsCreator::UpdateItemLevel() {
  // Held at the top of the range, so that the level shown (level + 1) and
  // the next level never overflow.
  if (_itemLevel < std::numeric_limits<std::int32_t>::max() - 1) ++_itemLevel;
  app().services().store->SetInt(SaveKeys::ItemLevel(_id), _itemLevel);
}

void ItemsCreator::HireManager() {
  _lineAutomatic = 1;
  app().services().store->SetInt(SaveKeys::LineAutomaticCreator(_id), 1);
  // Automatic lines never hold products at points, so the waiting ones go on.
  // They also move on one point, as a tap would move them: a stepped product
  // stopped at a point still targets that point, and an automatic line only
  // counts points on entry, so it would stay at the point for good.
  PruneRemoved();
  for (const Ref<ItemTranslate>& ref : ItemTranslateList) {
    ItemTranslate* item = ref.get();
    if (item == nullptr) continue;
    if (item->isActive) {
      ++item->_pointCounter;
      item->isActive = false;
    }
    item->speed = _cakeSpeed;
  }
}

void ItemsCreator::RemoveItem(const ItemTranslate& item) {
  std::erase_if(ItemTranslateList, [&item](const Ref<ItemTranslate>& ref) {
    return ref.get() == nullptr || ref.get() == &item;
  });
}

void ItemsCreator::PruneRemoved() {
  std::erase_if(ItemTranslateList, [](const Ref<ItemTranslate>& ref) { return !ref; });
}

}  // namespace dulcora
