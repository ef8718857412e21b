#pragma once
#include <cstdint>

#include "host/Component.h"
#include "host/Math.h"

namespace dulcora {

class FactoryLineSeller;
class MainStorage;
class Text;
class Tutorial;

// The delivery truck of a factory line. Tapped while it stands at the line it
// loads from the line storage, drives to the main storage, unloads what fits
// there and brings the rest back; once the line has a manager it shuttles by
// itself. Its level adds capacity and shortens the round trip.
class CarStorage final : public Component {
  DULCORA_COMPONENT(CarStorage)
 public:
  // Full round trip of a truck at level 0, in seconds.
  static constexpr float kBaseSecondsForCycle = 16.0f;
  // The tutorial step that a tap on a truck completes.
  static constexpr std::int32_t kTutorialTapStep = 3;

  enum class LocalAnimatorTrigger { To = 0, Back = 1 };

  // Eases the truck between its two stops: each leg takes half a round trip,
  // at a speed fixed when the leg starts.
  class LocalAnimator {
   public:
    void Fields(FieldVisitor& f);

    void SetPoints(Vec3 fromPoint, Vec3 toPoint);
    void Trigger(LocalAnimatorTrigger trigger);
    // One physics step of dt seconds; places the target on its road.
    void AnimateStep(GameObject& target, float dt);

    float _localSpeed = 0.0f;
    Vec3 _fromPoint{};
    Vec3 _toPoint{};
    float _t = 0.0f;
    float SecondsForCycle = kBaseSecondsForCycle;
    bool FullCycleComplete = true;
    bool HalfCycleComplete = true;
  };

  void Fields(FieldVisitor& f) override;
  void Ops(OpBinder& b) override;
  void OnCreate() override;
  void OnFrame(float dt) override;
  void OnPhysicsStep(float dt) override;
  void OnTap() override;

  void Click();
  void Checker();
  void UpgardeStorage(int value);
  void HireManager();
  void UpdateAnimatorParameters();
  void UpdateText();

  // Read-only values for the upgrade window and the badge (operations, so
  // not const: the operation table takes plain member functions).
  std::int32_t CostUpgrade() { return costUpgrade; }
  // The upgrade's price at a level (what costUpgrade becomes there); the
  // price it has for a line outside the balance table.
  std::int32_t CostAtLevel(std::int32_t level);
  float SecondsForCycle() { return _localAnimator.SecondsForCycle; }
  std::int32_t GetCarLevel() { return _level; }
  std::int32_t GetGeneralStorage() { return _storage; }
  std::int32_t GetStorage() { return _tempStorage; }

  std::int32_t id = 0;
  Ref<FactoryLineSeller> _ShopLineSeller;
  Ref<Text> _storageDisplayText;
  Ref<Text> levelDisplayText;
  std::int32_t costUpgrade = 0;
  ObjectRef carFullBox;
  Ref<MainStorage> _mainStorage;
  std::int32_t _level = 0;
  std::int32_t _tempStorage = 0;
  std::int32_t _storage = 0;
  std::int32_t _position = 0;
  bool _isActive = false;
  std::int32_t _carAutomatic = 0;
  Ref<Tutorial> _tutorial;
  bool _isTutorial = false;
  LocalAnimator _localAnimator;
  Vec3 pointFrom{};
  Vec3 pointTo{};

 private:
  void Depart();
  void Arrive();
};

}  // namespace dulcora
