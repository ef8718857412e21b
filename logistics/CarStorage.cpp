#include "logistics/CarStorage.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/GameBalance.h"
#include "core/SaveKeys.h"
#include "host/AppContext.h"
#include "host/GameObject.h"
#include "host/Math.h"
#include "host/Scene.h"
#include "host/Text.h"
#include "logistics/MainStorage.h"
#include "platform/Localization.h"
#include "platform/Store.h"
#include "production/FactoryLineSeller.h"
#include "progression/Tutorial.h"

namespace dulcora {

namespace {


// Each level makes the round trip 2 % shorter; the factor is single precision.
constexpr float kCycleShrink = 0.98f;

// The highest level an upgrade reaches, so that the level shown (level + 1)
// stays in range.
constexpr std::int32_t kTopCarLevel = std::numeric_limits<std::int32_t>::max() - 1;

// Eased in and out: slow at both stops, fastest halfway.
float Smoothstep(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return std::clamp(t * t * (3.0f - 2.0f * t), 0.0f, 1.0f);
}

}  // namespace

void CarStorage::LocalAnimator::Fields(FieldVisitor& f) {
  f("_localSpeed", _localSpeed);
  f("_fromPoint", _fromPoint);
  f("_toPoint", _toPoint);
  f("_t", _t);
  f("SecondsForCycle", SecondsForCycle);
  f("FullCycleComplete", FullCycleComplete);
  f("HalfCycleComplete", HalfCycleComplete);
}

void CarStorage::LocalAnimator::SetPoints(Vec3 fromPoint, Vec3 toPoint) {
  _fromPoint = fromPoint;
  _toPoint = toPoint;
}

void CarStorage::LocalAnimator::Trigger(LocalAnimatorTrigger trigger) {
  // A leg keeps the speed it starts with; an upgrade on the road shows from
  // the next leg on.
  // A leg of no time (the cycle shrinks toward 0 with the level) ends at the
  // next physics step.
  const float leg = SecondsForCycle * 0.5f;
  const float speed = leg > 0.0f ? 1.0f / leg : std::numeric_limits<float>::infinity();
  if (trigger == LocalAnimatorTrigger::To) {
    FullCycleComplete = false;
    _t = 0.0f;
    HalfCycleComplete = false;
    _localSpeed = speed;
  } else {
    _t = 1.0f;
    HalfCycleComplete = false;
    _localSpeed = -speed;
  }
}

void CarStorage::LocalAnimator::AnimateStep(GameObject& target, float dt) {
  _t += _localSpeed * dt;
  if (_t >= 1.0f) {
    _t = 1.0f;
    HalfCycleComplete = true;
  } else if (_t <= 0.0f) {
    _t = 0.0f;
    FullCycleComplete = true;
    HalfCycleComplete = true;
  }
  // Written also while standing, so the truck is always on its road.
  target.SetPosition(_fromPoint + (_toPoint - _fromPoint) * Smoothstep(_t));
}

void CarStorage::Fields(FieldVisitor& f) {
  f("id", id);
  f("_ShopLineSeller", _ShopLineSeller);
  f("_storageDisplayText", _storageDisplayText);
  f("levelDisplayText", levelDisplayText);
  f("costUpgrade", costUpgrade);
  f("carFullBox", carFullBox);
  f("_mainStorage", _mainStorage);
  f("_level", _level);
  f("_tempStorage", _tempStorage);
  f("_storage", _storage);
  f("_position", _position);
  f("_isActive", _isActive);
  f("_carAutomatic", _carAutomatic);
  f("_tutorial", _tutorial);
  f("_isTutorial", _isTutorial);
  f("_localAnimator", _localAnimator);
  f("pointFrom", pointFrom);
  f("pointTo", pointTo);
}

void CarStorage::Ops(OpBinder& b) {
  b("Click", &CarStorage::Click);
  b("Checker", &CarStorage::Checker);
  b("UpgardeStorage", &CarStorage::UpgardeStorage);
  b("HireManager", &CarStorage::HireManager);
  b("UpdateAnimatorParameters", &CarStorage::UpdateAnimatorParameters);
  b("UpdateText", &CarStorage::UpdateText);
  b("CostUpgrade", &CarStorage::CostUpgrade);
  b("SecondsForCycle", &CarStorage::SecondsForCycle);
  b("GetCarLevel", &CarStorage::GetCarLevel);
  b("GetGeneralStorage", &CarStorage::GetGeneralStorage);
  b("GetStorage", &CarStorage::GetStorage);
}

void CarStorage::OnCreate() {
  _mainStorage = scene().FindObjectOfType<MainStorage>();
  _tutorial = scene().FindObjectOfType<Tutorial>();
  // The line storage that encloses the truck; a truck placed outside its
  // line keeps the one the scene gave it.
  if (FactoryLineSeller* line = GetComponentInParent<FactoryLineSeller>()) _ShopLineSeller = line;

  const Store& store = *app().services().store;
  _level = store.GetInt(SaveKeys::CarLevel(id));
  _carAutomatic = store.GetInt(SaveKeys::CarAutomatic(id));
  const auto& rows = GameBalance::Of(app()).CarStorage;
  const bool hasRow = id >= 0 && static_cast<std::size_t>(id) < rows.size();
  if (store.HasKey(SaveKeys::CarStorage(id))) {
    _storage = store.GetInt(SaveKeys::CarStorage(id));
  } else if (hasRow) {
    _storage = rows[static_cast<std::size_t>(id)].BaseCarStorage;
  }

  // Goods on board and the trip are not saved: every run starts empty and
  // idle at the line.
  _tempStorage = 0;
  _position = 0;
  _isActive = false;
  _isTutorial = false;
  UpdateText();

  _localAnimator = LocalAnimator{};
  _localAnimator.SetPoints(pointFrom, pointTo);
  UpdateAnimatorParameters();
}

std::int32_t CarStorage::CostAtLevel(std::int32_t level) {
  const auto& rows = GameBalance::Of(app()).CarStorage;
  // A line index outside the table keeps the price it has.
  if (id < 0 || static_cast<std::size_t>(id) >= rows.size()) return costUpgrade;
  const CarStorageBalance& row = rows[static_cast<std::size_t>(id)];
  return GameBalance::Truncate(row.BaseUpgradeCost * std::pow(row.BaseUpgradeCoefficient, level));
}

void CarStorage::UpdateAnimatorParameters() {
  costUpgrade = CostAtLevel(_level);
  const float shrink = static_cast<float>(std::pow(static_cast<double>(kCycleShrink), _level));
  _localAnimator.SecondsForCycle = shrink * kBaseSecondsForCycle;
}

void CarStorage::UpdateText() {
  if (Text* label = _storageDisplayText.get()) label->SetText(std::to_string(_tempStorage));
  if (Text* label = levelDisplayText.get()) {
    const Localization* localization = app().services().localization;
    const std::string term = localization != nullptr ? localization->Term("Level") : "Level";
    label->SetText(term + "<br>" + std::to_string(static_cast<std::int64_t>(_level) + 1));
  }
}

void CarStorage::OnPhysicsStep(float dt) {
  _localAnimator.AnimateStep(gameObject(), dt);
}

void CarStorage::OnTap() {
  Click();
  // Whether or not the tap started a trip.
  if (Tutorial* tutorial = _tutorial.get();
      tutorial != nullptr && tutorial->TutorialStep() == kTutorialTapStep && !_isTutorial) {
    tutorial->SetStep();
    _isTutorial = true;
  }
}

void CarStorage::Click() {
  if (!_localAnimator.FullCycleComplete) return;  // on the road
  const FactoryLineSeller* line = _ShopLineSeller.get();
  if (line == nullptr || line->StorageLines() < 1) return;
  _isActive = true;
  Checker();
}

void CarStorage::OnFrame(float) {
  if (_isActive) _isActive = false;
  // Just reached the main storage.
  if (_localAnimator.HalfCycleComplete && !_localAnimator.FullCycleComplete) {
    _isActive = true;
    Checker();
  }
  // A truck with a manager leaves as soon as it is home, load or not.
  if (!_isActive && _localAnimator.FullCycleComplete && _carAutomatic >= 1) Checker();
}

void CarStorage::Checker() {
  if (_position == 0) {
    Depart();
  } else {
    Arrive();
  }
}

void CarStorage::Depart() {
  _position = 1;
  if (GameObject* goods = carFullBox.get()) goods->SetActive(true);
  _localAnimator.Trigger(LocalAnimatorTrigger::To);
  FactoryLineSeller* line = _ShopLineSeller.get();
  const std::int32_t stock = line != nullptr ? line->StorageLines() : 0;
  if (stock < _storage) {
    // What rode back from the last trip is replaced by the line's stock.
    _tempStorage = std::max<std::int32_t>(stock, 0);
    if (line != nullptr) line->UseStorageLine(_tempStorage);
  } else {
    // Only what is missing to a full load.
    if (line != nullptr)
      line->UseStorageLine(
          Saturated(std::max<std::int64_t>(static_cast<std::int64_t>(_storage) - _tempStorage, 0)));
    _tempStorage = _storage;
  }
  UpdateText();
}

void CarStorage::Arrive() {
  _position = 0;
  if (GameObject* goods = carFullBox.get()) goods->SetActive(false);
  _localAnimator.Trigger(LocalAnimatorTrigger::Back);
  // The free room, read before anything changes; without a main storage
  // nothing is unloaded.
  MainStorage* storage = _mainStorage.get();
  std::int64_t room = 0;
  if (storage != nullptr)
    room = std::max<std::int64_t>(
        static_cast<std::int64_t>(storage->MainStorageVolume()) - storage->MainStorages(), 0);
  if (room < _tempStorage) {
    if (storage != nullptr) storage->AddMainStorage(static_cast<std::int32_t>(room));
    _tempStorage = Saturated(_tempStorage - room);  // the rest rides back
  } else {
    if (storage != nullptr) storage->AddMainStorage(_tempStorage);
    _tempStorage = 0;
  }
  UpdateText();
}

void CarStorage::UpgardeStorage(int value) {
  _storage = Saturated(static_cast<std::int64_t>(_storage) + value);
  if (_level < kTopCarLevel) ++_level;
  Store& store = *app().services().store;
  store.SetInt(SaveKeys::CarStorage(id), _storage);
  store.SetInt(SaveKeys::CarLevel(id), _level);
  UpdateAnimatorParameters();
  UpdateText();
}

void CarStorage::HireManager() {
  _carAutomatic = 1;
  app().services().store->SetInt(SaveKeys::CarAutomatic(id), 1);
}

}  // namespace dulcora
