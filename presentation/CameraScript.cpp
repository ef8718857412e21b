#include "presentation/CameraScript.h"

#include "host/AppContext.h"
#include "host/Host.h"

namespace dulcora {

namespace {

struct PanningState {
  bool IsDisactive = false;
};

}  // namespace

bool& CameraScript::IsDisactive(AppContext& app) {
  return app.State<PanningState>().IsDisactive;
}

void CameraScript::Fields(FieldVisitor& f) {
  f("isBlockZ", isBlockZ);
  f("_borders", _borders);
  f("BaseCam", BaseCam);
  f("IsDisactive", IsDisactive(app()));
  f("_blockZ", _blockZ);
}

void CameraScript::OnSceneStart() {
  BaseCam = &gameObject();
}

void CameraScript::OnFrame(float /*dt*/) {
  if (IsDisactive(app())) return;
  GameObject* cam = BaseCam.get();
  if (cam == nullptr) return;
  const float right = _borders[0];
  const float left = _borders[1];
  Vec3 p = cam->position();
  // With the borders in their order this lets every position through; the
  // band is what allows a slight overshoot that the clamp below takes back.
  const std::vector<Touch>& touches = host().touches();
  if ((p.x < right + kBorderBand || p.x > left - kBorderBand) && touches.size() == 1 &&
      touches.front().phase == TouchPhase::Moved) {
    _blockZ = isBlockZ ? 0 : 1;
    const Vec2 d = touches.front().deltaPosition;
    p = {p.x - d.x * kPixelsToWorld, kDragHeight,
         p.z - d.y * kPixelsToWorld * static_cast<float>(_blockZ)};
    cam->SetPosition(p);
  }
  if (cam->position().x > right + kBorderBand) cam->SetPosition({right, kClampHeight, kClampDepth});
  if (cam->position().x < left - kBorderBand) cam->SetPosition({left, kClampHeight, kClampDepth});
}

}  // namespace dulcora
