#include "progression/TerminalPointer.h"

#include <cmath>

#include "core/SaveKeys.h"
#include "host/AppContext.h"
#include "host/Camera.h"
#include "host/Host.h"
#include "host/ScreenPlacement.h"
#include "platform/Store.h"

namespace dulcora {

namespace {

// The placement's offset is in pixels of the 1080-wide reference screen.
constexpr float kReferenceWidth = 1080.0f;

}  // namespace

void TerminalPointer::Fields(FieldVisitor& f) {
  f("Target", Target);
  f("innerArrow", innerArrow);
  f("rt", rt);
}

void TerminalPointer::Ops(OpBinder& b) {
  b("ArrowActivator", &TerminalPointer::ArrowActivator);
}

void TerminalPointer::OnSceneStart() {
  if (ScreenPlacement* own = GetComponent<ScreenPlacement>()) rt = own;
}

void TerminalPointer::ArrowActivator(bool isActive) {
  if (app().services().store->HasKey(SaveKeys::ArrowPointer())) return;
  if (GameObject* arrow = innerArrow.get()) arrow->SetActive(isActive);
}

Camera* TerminalPointer::MainCamera() {
  if (Camera* cam = mainCamera_.get(); cam != nullptr && cam->live()) return cam;
  mainCamera_ = nullptr;
  for (Camera* cam : scene().FindObjectsOfType<Camera>()) {
    if (cam->isMain) {
      mainCamera_ = cam;
      break;
    }
  }
  return mainCamera_.get();
}

void TerminalPointer::OnFrame(float /*dt*/) {
  GameObject* target = Target.get();
  ScreenPlacement* placement = rt.get();
  Camera* cam = MainCamera();
  if (target == nullptr || placement == nullptr || cam == nullptr) return;
  const Vec2 screen = host().screenSize();
  const float scale = screen.x / kReferenceWidth;
  const Vec3 at = cam->WorldToScreenPoint(target->position());
  const float dx = at.x - (placement->anchor.x * screen.x + placement->offset.x * scale);
  const float dy = at.y - (placement->anchor.y * screen.y + placement->offset.y * scale);
  const float angle = std::atan2(dy, dx) * kRadToDeg;
  gameObject().SetLocalEulerAngles({0.0f, 0.0f, angle});
  // Only an arrow the player sees is dismissed by turning: a camera that
  // swings past the target while the arrow is still hidden (the tutorial's
  // own moves) must not take its one chance to show the next line away.
  GameObject* arrow = innerArrow.get();
  if (angle > kDismissAngle && arrow != nullptr && arrow->activeInHierarchy()) {
    arrow->SetActive(false);
    Store& store = *app().services().store;
    if (!store.HasKey(SaveKeys::ArrowPointer())) store.SetInt(SaveKeys::ArrowPointer(), 1);
  }
}

}  // namespace dulcora
