#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/AppContext.h"
#include "host/InputCommand.h"
#include "host/Math.h"
#include "host/RoutineScheduler.h"
#include "host/Scene.h"
#include "host/TriggerWorld.h"

namespace dulcora {

struct HostTiming {
  int frameRate = 60;
  int physicsRate = 50;
};

// The engine: runs the scene's frames and physics steps in scaled game time,
// delivers input, resumes routines and commits the saved state once a frame.
// The order of one frame is written out in Step().
class Host {
 public:
  Host(AppContext& app, HostTiming timing = {});
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  AppContext& app() const { return *app_; }
  Scene& scene() { return scene_; }
  const Scene& scene() const { return scene_; }

  // One frame of 1/frameRate seconds of real time.
  void Step();
  void Steps(int frames) {
    for (int i = 0; i < frames; ++i) Step();
  }

  // Time, in scaled game time unless named otherwise.
  double time() const { return time_; }
  float deltaTime() const { return deltaTime_; }
  double unscaledTime() const { return unscaledTime_; }
  float fixedDeltaTime() const { return fixedDeltaTime_; }
  float timeScale() const { return timeScale_; }
  void SetTimeScale(float scale) { timeScale_ = scale; }
  std::uint64_t frameCount() const { return frameCount_; }
  const HostTiming& timing() const { return timing_; }

  // Input. Empty string when done, else why it was refused.
  std::string Tap(GameObject& object);
  std::string Press(GameObject& button);
  // Input from a real-time client (or its recording), applied in the next
  // frame's input phase in the order queued.
  void QueueInput(InputCommand input) { inputQueue_.push_back(std::move(input)); }
  // The queued input that was not carried out, since the last call.
  std::vector<InputRefusal> TakeRefusals() { return std::exchange(refusals_, {}); }
  // Runs work in the next frame's input phase, after the queued input: for
  // tests that must act between that frame's physics and its callbacks.
  void AtInputPhase(std::function<void()> work) { inputWork_.push_back(std::move(work)); }
  // Touches seen by the next frame's callbacks (then cleared).
  void SetTouches(std::vector<Touch> touches) { nextTouches_ = std::move(touches); }
  const std::vector<Touch>& touches() const { return touches_; }

  // The screen.
  Vec2 screenSize() const { return screenSize_; }
  void SetScreenSize(Vec2 size) { screenSize_ = size; }
  bool keepScreenAwake() const { return keepScreenAwake_; }
  void SetKeepScreenAwake(bool on) { keepScreenAwake_ = on; }
  const std::string& cursor() const { return cursor_; }
  void SetCursor(std::string sprite) { cursor_ = std::move(sprite); }

  // Application events.
  void Pause(bool paused);
  bool paused() const { return paused_; }
  void Quit();
  bool quit() const { return quit_; }

  // Routines.
  RoutineScheduler& routines() { return routines_; }

 private:
  void PhysicsStep();
  void Apply(const InputCommand& input);
  void Commit();

  AppContext* app_;
  HostTiming timing_;
  Scene scene_;
  RoutineScheduler routines_;
  TriggerWorld triggers_;
  std::deque<InputCommand> inputQueue_;
  std::vector<InputRefusal> refusals_;
  std::deque<std::function<void()>> inputWork_;
  std::vector<Touch> touches_, nextTouches_;
  double time_ = 0.0;
  double unscaledTime_ = 0.0;
  double accumulator_ = 0.0;
  float deltaTime_ = 0.0f;
  float fixedDeltaTime_ = 0.02f;
  float timeScale_ = 1.0f;
  std::uint64_t frameCount_ = 0;
  Vec2 screenSize_{1080, 1920};
  bool keepScreenAwake_ = false;
  std::string cursor_;
  bool paused_ = false;
  bool quit_ = false;
};

}  // namespace dulcora
