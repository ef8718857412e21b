#include "progression/Tutorial.h"

#include "platform/Localization.h"

#include <cmath>
#include <string_view>

#include "analytics/GAEvents.h"
#include "core/SaveKeys.h"
#include "host/Animator.h"
#include "host/AppContext.h"
#include "host/Button.h"
#include "host/Camera.h"
#include "host/OpTable.h"
#include "host/Scene.h"
#include "host/Text.h"
#include "platform/Store.h"
#include "presentation/CameraScript.h"

namespace dulcora {

namespace {

// The seller windows are reached by their type name and operation, so the
// tutorial needs nothing of the upgrade windows' code.
constexpr std::string_view kUpgradesManager = "UpgradesManager";
constexpr std::string_view kCloseWindow = "CloseWindow";

Component* LiveComponentNamed(GameObject& object, std::string_view typeName) {
  for (const auto& c : object.components())
    if (c->enabled() && !c->destroyed() && c->TypeName() == typeName) return c.get();
  return nullptr;
}

GameObject* FindObjectWith(const Scene& scene, std::string_view typeName) {
  GameObject* found = nullptr;
  scene.ForEachObject([&](GameObject& o) {
    if (!o.activeInHierarchy() || LiveComponentNamed(o, typeName) == nullptr) return true;
    found = &o;
    return false;
  });
  return found;
}


void SetInteractable(const Ref<Button>& button, bool on) {
  if (Button* b = button.get()) b->SetInteractable(on);
}

}  // namespace

void Tutorial::Fields(FieldVisitor& f) {
  f("_steps", _steps);
  f("background", background);
  f("tutorialDisplayText", tutorialDisplayText);
  f("tutorialTapAnimator", tutorialTapAnimator);
  f("tapGlobalWrapper", tapGlobalWrapper);
  f("tutorialText", tutorialText);
  f("cameraPosition", cameraPosition);
  f("openButtonComponent", openButtonComponent);
  f("_camera", _camera);
  f("_animator", _animator);
  f("_upgradesManager", _upgradesManager);
  f("closeUpgradeButtons", closeUpgradeButtons);
}

void Tutorial::Ops(OpBinder& b) {
  b("SetStep", &Tutorial::SetStep);
  b("NextStepUIButton", &Tutorial::NextStepUIButton);
  b("SkipTutorial", &Tutorial::SkipTutorial);
  b("LockUnlockButtons", &Tutorial::LockUnlockButtons);
}

void Tutorial::OnSceneStart() {
  _upgradesManager = FindObjectWith(scene(), kUpgradesManager);
  if (app().services().store->HasKey(SaveKeys::TutorialDone())) {
    CameraScript::IsDisactive(app()) = false;
    scene().Destroy(&gameObject());
    return;
  }
  GAEvents::Event(app(), "Tutorial_Start", 1);
  LockUnlockButtons(false);
  if (Animator* own = GetComponent<Animator>()) _animator = own;
  for (Camera* cam : scene().FindObjectsOfType<Camera>()) {
    if (cam->isMain) {
      _camera = &cam->gameObject();
      break;
    }
  }
  ShowText(0);
  Fire(_animator, "show");
  CameraScript::IsDisactive(app()) = true;
  ShowGlobalHint(true);
}

void Tutorial::OnFrame(float /*dt*/) {
  GameObject* cam = _camera.get();
  if (cameraReleased_) return;  // the finished tutorial has handed the camera back
  if (cam == nullptr || _steps < 0 || static_cast<std::size_t>(_steps) >= cameraPosition.size())
    return;
  // A share of what is left each frame: fast at first, then easing in.
  Vec3 p = cam->position();
  p.x += (cameraPosition[static_cast<std::size_t>(_steps)] - p.x) * kCameraApproach;
  cam->SetPosition(p);
}

void Tutorial::SetStep() {
  if (_steps >= kMachineStep && _steps <= kSellStep) {
    // A second action of the same kind (another machine) during the pause
    // would otherwise advance a step the player has not seen.
    if (pausedAt_ == _steps) return;
    pausedAt_ = _steps;
    Fire(_animator, "hide");
    ShowTapHint(false);
    StartRoutine(DelayStep());
    return;
  }
  LocalStep();
}

Routine Tutorial::DelayStep() {
  co_await Wait(kActionPause);
  pausedAt_ = -1;
  // Skipped meanwhile: the pause ends with nothing more to show.
  if (_steps >= kFinishStep) co_return;
  Fire(_animator, "show");
  ShowTapHint(true);
  LocalStep();
}

void Tutorial::NextStepUIButton() {
  if (_steps == kSellStep)
    if (GameObject* b = background.get()) b->SetActive(false);
  switch (_steps) {
    case kMachineStep:
    case kTruckStep:
    case kSellStep:
    case kSellerManagerStep:
    case kFinishStep:
      return;  // these wait for the player's action, or for nothing
    default:
      LocalStep();
  }
}

void Tutorial::SkipTutorial() {
  if (_steps >= kFinishStep) return;
  _steps = kFinishStep - 1;
  NextStepUIButton();
}

void Tutorial::LocalStep() {
  if (_steps >= kFinishStep) return;
  const int next = (_steps == 0 || _steps == kSellerManagerStep) ? _steps + 2 : _steps + 1;
  _steps = next;
  if (next >= kFinishStep - 1) ShowTapHint(false);
  for (const Ref<Button>& button : openButtonComponent) SetInteractable(button, false);
  if (next == kSellerManagerStep) {
    CloseSellerWindows();
    Unlock(1);
  } else if (next == kWindowsStep) {
    UnlockCloseButton(0, true);
    UnlockCloseButton(1, true);
    ShowGlobalHint(false);
  } else if (next == kSellerUpgradeStep) {
    Unlock(0);
  }
  if (next == kFinishStep) {
    Unlock(0);
    LockUnlockButtons(true);
    Fire(_animator, "hide");
    GAEvents::Event(app(), "Tutorial_End", 1);
    app().services().store->SetInt(SaveKeys::TutorialDone(), 1);
    // Panning comes back when the camera has arrived (DelayDisable): a drag
    // before that would fight the glide.
    ShowGlobalHint(false);
    StartRoutine(ReleaseCamera());
    StartRoutine(DelayDisable());
    CloseSellerWindows();
  }
  if (Animator* hint = tutorialTapAnimator.get()) hint->SetInteger("steps", next);
  ShowText(next);
}

bool Tutorial::CameraArrived() const {
  const GameObject* cam = _camera.get();
  if (cam == nullptr || _steps < 0 || static_cast<std::size_t>(_steps) >= cameraPosition.size())
    return true;
  return std::abs(cameraPosition[static_cast<std::size_t>(_steps)] - cam->position().x) <=
         kArrivedDistance;
}

Routine Tutorial::ReleaseCamera() {
  // The glide ends where the player goes on: over the first line, which
  // must be on screen when the camera is handed back.
  WaitUntil arrived([this] { return CameraArrived(); });
  co_await arrived;
  cameraReleased_ = true;
  CameraScript::IsDisactive(app()) = false;
}

Routine Tutorial::DelayDisable() {
  co_await Wait(kDisableDelay);
  WaitUntil released([this] { return cameraReleased_; });
  co_await released;
  gameObject().SetActive(false);
}

void Tutorial::LockUnlockButtons(bool isActive) {
  for (std::size_t i = 0; i < closeUpgradeButtons.size(); ++i) UnlockCloseButton(i, isActive);
}

void Tutorial::ShowTapHint(bool shown) {
  if (Animator* hint = tutorialTapAnimator.get()) hint->gameObject().SetActive(shown);
}

void Tutorial::ShowGlobalHint(bool shown) {
  if (Animator* hint = tapGlobalWrapper.get()) hint->gameObject().SetActive(shown);
}

void Tutorial::Unlock(std::size_t openButton) {
  if (openButton < openButtonComponent.size())
    SetInteractable(openButtonComponent[openButton], true);
}

void Tutorial::UnlockCloseButton(std::size_t index, bool unlocked) {
  if (index >= closeUpgradeButtons.size()) return;
  if (GameObject* o = closeUpgradeButtons[index].get())
    if (Button* button = o->GetComponent<Button>()) button->SetInteractable(unlocked);
}

void Tutorial::CloseSellerWindows() {
  GameObject* object = _upgradesManager.get();
  Component* manager = object != nullptr ? LiveComponentNamed(*object, kUpgradesManager) : nullptr;
  if (manager == nullptr) {
    object = FindObjectWith(scene(), kUpgradesManager);
    _upgradesManager = object;
    manager = object != nullptr ? LiveComponentNamed(*object, kUpgradesManager) : nullptr;
  }
  if (manager != nullptr && OpTable::Has(*manager, kCloseWindow))
    OpTable::Call(*manager, kCloseWindow, {});
}

void Tutorial::ShowText(int step) {
  Text* label = tutorialDisplayText.get();
  if (label == nullptr || step < 0 || static_cast<std::size_t>(step) >= tutorialText.size()) return;
  // Each text is a term of the locale table; a text without a translation shows as written.
  const std::string& shown = tutorialText[static_cast<std::size_t>(step)];
  const Localization* localization = app().services().localization;
  label->SetText(localization != nullptr ? localization->Term(shown) : shown);
}

}  // namespace dulcora
