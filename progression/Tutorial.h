#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/Component.h"

namespace dulcora {

class Animator;
class Button;
class Text;

// The first-minutes guide: one text per step in a panel, the camera moved to
// what the step is about, panning and most window buttons locked. A step
// ends with the player's action (a tap on a factory machine, a truck, a shop
// line's sell control, a seller upgrade, a seller manager hired) or with the
// panel's next control; skipping ends it at once. Once done, it is done for
// good: later loads remove it.
class Tutorial : public Component {
  DULCORA_COMPONENT(Tutorial)
 public:
  // The steps the players' actions complete, and the last one.
  static constexpr int kMachineStep = 2;
  static constexpr int kTruckStep = 3;
  static constexpr int kSellStep = 4;
  static constexpr int kSellerUpgradeStep = 5;
  // Where the upgrade windows' close buttons come free.
  static constexpr int kWindowsStep = 6;
  static constexpr int kSellerManagerStep = 7;
  static constexpr int kFinishStep = 9;
  // After an action at the first three the panel stays away this long.
  static constexpr double kActionPause = 6.0;
  static constexpr double kDisableDelay = 2.5;
  // The finished tutorial lets go of the camera (panning, its own glide)
  // once the camera is this close to the last target, and hides itself then
  // or kDisableDelay after the finish, whichever is later.
  static constexpr float kArrivedDistance = 0.5f;
  // The share of the remaining distance the camera covers each frame.
  static constexpr float kCameraApproach = 0.012f;

  void Fields(FieldVisitor& f) override;
  void Ops(OpBinder& b) override;
  void OnSceneStart() override;
  void OnFrame(float dt) override;
  void OnDisabled() override { pausedAt_ = -1; }

  int TutorialStep() const { return _steps; }
  // The advance on a player's action, after the pause at the first three.
  void SetStep();
  void NextStepUIButton();
  void SkipTutorial();
  // Locks (false) or unlocks (true) the button of every closeUpgradeButtons object.
  void LockUnlockButtons(bool isActive);

  std::int32_t _steps = 0;
  ObjectRef background;
  Ref<Text> tutorialDisplayText;
  Ref<Animator> tutorialTapAnimator;
  Ref<Animator> tapGlobalWrapper;
  std::vector<std::string> tutorialText;
  std::vector<float> cameraPosition;
  std::vector<Ref<Button>> openButtonComponent;
  ObjectRef _camera;
  Ref<Animator> _animator;
  // The object of the seller windows, found when the scene starts.
  ObjectRef _upgradesManager;
  std::vector<ObjectRef> closeUpgradeButtons;

 private:
  Routine DelayStep();
  Routine DelayDisable();
  // After the finish: once the camera has arrived, panning comes back and
  // the tutorial's glide stops.
  Routine ReleaseCamera();
  bool CameraArrived() const;
  void LocalStep();
  void ShowTapHint(bool shown);
  void ShowGlobalHint(bool shown);
  void Unlock(std::size_t openButton);
  void UnlockCloseButton(std::size_t index, bool unlocked);
  void CloseSellerWindows();
  void ShowText(int step);
  // The step whose action is being paused over; -1 when no pause runs.
  int pausedAt_ = -1;
  bool cameraReleased_ = false;
};

}  // namespace dulcora
