// One-finger panning between the two borders, and the flag that stops it.
#include "presentation/CameraScript.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/tests/EconomyScene.h"
#include "presentation/PresentationComponents.h"

namespace dulcora {
namespace {

// BLOCK_Z is replaced by each case's value of isBlockZ.
constexpr const char* kCameraScene = R"({"objects": [
  {"name": "Rig", "position": [0, 3.7, -6], "components": [{"type": "Camera"},
     {"type": "CameraScript", "fields": {"isBlockZ": BLOCK_Z, "_borders": [5, -5]}}]}]})";

std::string CameraSceneWith(bool blockZ) {
  std::string scene = kCameraScene;
  scene.replace(scene.find("BLOCK_Z"), 7, blockZ ? "true" : "false");
  return scene;
}

class CameraScriptTest : public EconomyScene {
 protected:
  CameraScriptTest() { RegisterPresentationComponents(types); }
  Vec3 Cam() { return At("/Rig").position(); }
  void Place(Vec3 p) { At("/Rig").SetPosition(p); }
  // One frame that sees these fingers, each moved by its (dx, dy) in pixels.
  void Drag(std::vector<Vec2> moves, TouchPhase phase = TouchPhase::Moved) {
    std::vector<Touch> touches;
    for (const Vec2 m : moves) touches.push_back(Touch{phase, {540, 960}, m});
    host->SetTouches(touches);
    host->Step();
  }
};

TEST_F(CameraScriptTest, OneMovingFingerPansTheCamera) {
  struct Case {
    const char* what;
    bool blockZ;
    std::vector<Vec2> fingers;
    TouchPhase phase;
    Vec3 after;
  };
  const Case cases[] = {
      {"right by 100", false, {{100, 0}}, TouchPhase::Moved, {-1, 3.6f, -6}},
      {"left by 250", false, {{-250, 0}}, TouchPhase::Moved, {2.5f, 3.6f, -6}},
      {"up by 100", false, {{0, 100}}, TouchPhase::Moved, {0, 3.6f, -7}},
      {"up by 100, z blocked", true, {{0, 100}}, TouchPhase::Moved, {0, 3.6f, -6}},
      {"two fingers", false, {{100, 0}, {100, 0}}, TouchPhase::Moved, {0, 3.7f, -6}},
      {"a finger put down", false, {{100, 0}}, TouchPhase::Began, {0, 3.7f, -6}},
      {"a finger resting", false, {{100, 0}}, TouchPhase::Stationary, {0, 3.7f, -6}},
      {"no finger", false, {}, TouchPhase::Moved, {0, 3.7f, -6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Run(CameraSceneWith(c.blockZ));
    Drag(c.fingers, c.phase);
    EXPECT_FLOAT_EQ(Cam().x, c.after.x);
    EXPECT_FLOAT_EQ(Cam().y, c.after.y);
    EXPECT_FLOAT_EQ(Cam().z, c.after.z);
    EXPECT_EQ(Get<CameraScript>("/Rig")._blockZ, c.blockZ ? 0 : 1);
  }
}

TEST_F(CameraScriptTest, AnOvershootPastTheBandSnapsBackToTheBorder) {
  struct Case {
    float from;
    float dx;  // pixels
    Vec3 after;
  };
  const Case cases[] = {
      {5, -5, {5.05f, 3.6f, -6}},  // inside the band: stays
      {5, -20, {5, 3.7f, -6}},     // past it: snapped in the same frame
      {-5, 5, {-5.05f, 3.6f, -6}},
      {-5, 20, {-5, 3.7f, -6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dx);
    Run(CameraSceneWith(false));
    Place({c.from, 3.7f, -6});
    Drag({{c.dx, 0}});
    EXPECT_FLOAT_EQ(Cam().x, c.after.x);
    EXPECT_FLOAT_EQ(Cam().y, c.after.y);
    EXPECT_FLOAT_EQ(Cam().z, c.after.z);
  }
  // Without a touch the clamp alone puts a far camera at the border.
  Place({9, 1, 2});
  host->Step();
  EXPECT_EQ(Cam(), (Vec3{5, 3.7f, -6}));
}

TEST_F(CameraScriptTest, WhileTheFlagIsSetNothingPansOrClamps) {
  Run(CameraSceneWith(false));
  CameraScript::IsDisactive(*app) = true;
  Place({9, 1, 2});
  Drag({{100, 0}});
  EXPECT_EQ(Cam(), (Vec3{9, 1, 2}));
  CameraScript::IsDisactive(*app) = false;
  host->Step();
  EXPECT_EQ(Cam(), (Vec3{5, 3.7f, -6}));
  // The flag belongs to the run: a new one starts with panning allowed.
  CameraScript::IsDisactive(*app) = true;
  Restart();
  EXPECT_FALSE(CameraScript::IsDisactive(*app));
}

}  // namespace
}  // namespace dulcora
