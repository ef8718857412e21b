/*
 * Runs the game in frames of fixed real length: Step advances the clocks, then works through
 * starts, physics, input, frame callbacks, routines and removals, and ends by committing the
 * store. Services tick in real time, while physics, frame callbacks, routines and delayed removals
 * follow scaled time. Queued input waits for the input phase, and a tap or press that fails there
 * is kept with its reason until TakeRefusals. Tap, Press, Pause and Quit can also be called
 * directly and act at once.
 */
#include "host/Host.h"

#include "host/Animator.h"
#include "host/Button.h"
#include "host/Collider.h"
#include "platform/Store.h"

namespace dulcora {

Host::Host(AppContext& app, HostTiming timing)
    : app_(&app),
      timing_(timing),
      scene_(*this),
      fixedDeltaTime_(1.0f / static_cast<float>(timing.physicsRate)) {}

// Members go in reverse order: routines (declared after the scene) are
// dropped before the scene's components.
Host::~Host() = default;

void Host::Step() {
  // 1. Time for this frame; the scale is read once, at the frame start.
  const double realDt = 1.0 / static_cast<double>(timing_.frameRate);
  const double dt = realDt * static_cast<double>(timeScale_);
  ++frameCount_;
  unscaledTime_ += realDt;
  time_ += dt;
  deltaTime_ = static_cast<float>(dt);

  // 2. Work handed to the main thread and simulated services.
  if (app_->services().tick) app_->services().tick(realDt);

  // 3. Scene-start steps of objects that appeared since the last frame.
  scene_.RunPendingStarts();

  // 4. Physics steps due by the accumulator, each followed by contacts.
  accumulator_ += dt;
  const double step = static_cast<double>(fixedDeltaTime_);
  // At 60 frames and 50 steps a second the first frame only gathers 0.0167 s, and the next five
  // run one step each. The sixth lands right on 0.02, where rounding may leave the sum a hair
  // short; the tolerance still counts it. A high time scale runs several steps in one frame, a
  // scale of 0 none.
  while (accumulator_ + 1e-9 >= step) {
    accumulator_ -= step;
    PhysicsStep();
  }

  // 5. Input that arrived since the last frame.
  touches_ = std::move(nextTouches_);
  // A moved-from vector has no specified content; clearing it keeps old touches out of the next
  // frame.
  nextTouches_.clear();
  while (!inputQueue_.empty()) {
    // Taken off the queue before it is applied, so a handler may queue more input, which is still
    // applied in this phase.
    const InputCommand input = std::move(inputQueue_.front());
    inputQueue_.pop_front();
    Apply(input);
  }
  while (!inputWork_.empty()) {
    auto work = std::move(inputWork_.front());
    inputWork_.pop_front();
    work();
  }

  // 6. Frame callbacks.
  scene_.RunPendingStarts();
  {
    const std::vector<Component*>& list = scene_.FrameComponents();
    const std::vector<Scene::Run>& runs = scene_.FrameRuns();
    const Scene::WalkGuard walking(scene_);
    for (const Scene::Run& run : runs) run.call(list.data() + run.begin, run.count, deltaTime_);
  }

  // 7. Routines whose wait is over.
  routines_.Resume(time_, frameCount_);

  // 8. Delayed removals, then memory of removed objects.
  scene_.RunDueDestroys(time_);
  scene_.ReclaimDestroyed();

  // 9. One saved-state transaction per frame.
  Commit();
}

// Starts run before each step, not just once a frame, so objects made during one step are started
// before the next. Contacts are looked for after the callbacks have moved things.
void Host::PhysicsStep() {
  scene_.RunPendingStarts();
  {
    const std::vector<Component*>& list = scene_.PhysicsComponents();
    const std::vector<Scene::Run>& runs = scene_.PhysicsRuns();
    const Scene::WalkGuard walking(scene_);
    for (const Scene::Run& run : runs)
      run.call(list.data() + run.begin, run.count, fixedDeltaTime_);
  }
  const auto& entered = triggers_.Step(scene_.Colliders());
  for (const auto& e : entered) {
    // A contact handler may remove either object, so the references are tested again before each
    // side is told, and the component list is copied before it is walked.
    ObjectRef a(&e.a->gameObject());
    ObjectRef b(&e.b->gameObject());
    auto notify = [](const ObjectRef& self, const ObjectRef& other) {
      if (!self || !other) return;
      std::vector<std::shared_ptr<Component>> comps = self->components();
      for (const auto& c : comps)
        if (c->live() && other) c->OnContact(*other);
    };
    notify(a, b);
    notify(b, a);
  }
}

void Host::Apply(const InputCommand& input) {
  if (input.kind == InputCommand::Kind::Touch) {
    // Replaces the frame's touches whole, so the last Touch command in the queue wins.
    touches_ = input.touches;
    return;
  }
  GameObject* object = scene_.FindById(input.object);
  const bool tap = input.kind == InputCommand::Kind::Tap;
  const std::string why = object == nullptr ? "no object with id " + std::to_string(input.object)
                          : tap             ? Tap(*object)
                                            : Press(*object);
  if (!why.empty()) refusals_.push_back({input, why});
}

std::string Host::Tap(GameObject& object) {
  if (object.destroyed()) return "object is destroyed";
  if (!object.activeInHierarchy()) return "object is not active";
  if (Animator::HiddenByAnimation(object)) return "object is hidden by its animation";
  const Collider* collider = object.GetComponent<Collider>();
  if (collider == nullptr || !collider->live()) return "object has no collider to tap";
  // Components added since the last start pass get their start before they can receive OnTap.
  scene_.RunPendingStarts();
  std::vector<std::shared_ptr<Component>> comps = object.components();
  for (const auto& c : comps)
    if (c->live()) c->OnTap();
  return {};
}

// The first failed check gives the reason. Unlike Tap this needs no collider, and Invoke may still
// return a refusal of its own.
std::string Host::Press(GameObject& object) {
  if (object.destroyed()) return "object is destroyed";
  Button* button = object.GetComponent<Button>();
  if (button == nullptr) return "object is not a button";
  if (!object.activeInHierarchy()) return "button is not shown";
  if (Animator::HiddenByAnimation(object)) return "button is hidden by its animation";
  if (!button->enabled()) return "button is disabled";
  if (!button->interactable) return "button is not interactable";
  if (std::string why = button->Check(); !why.empty()) return why;
  scene_.RunPendingStarts();
  return button->Invoke();
}

// The flag is set before the callbacks, so they read the new state. Step does not consult it.
void Host::Pause(bool paused) {
  paused_ = paused;
  const std::vector<Component*> live = scene_.LiveComponents();
  for (Component* c : live)
    if (c->live()) c->OnPause(paused);
  Commit();
}

// Acts once. quit() still reads false inside OnQuit, and the commit saves what those callbacks
// wrote without waiting for another frame.
void Host::Quit() {
  if (quit_) return;
  const std::vector<Component*> live = scene_.LiveComponents();
  for (Component* c : live)
    if (c->live()) c->OnQuit();
  quit_ = true;
  Commit();
}

void Host::Commit() {
  if (Store* store = app_->services().store) store->Commit();
}

}  // namespace dulcora
