#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "host/Component.h"

namespace dulcora {

// An event at a time of an animation state: runs an operation of that name on
// every component of the same object that has one.
struct AnimationEvent {
  float time = 0.0f;
  std::string function;
  std::vector<std::string> args;
  void Fields(FieldVisitor& f) {
    f("time", time);
    f("function", function);
    f("args", args);
  }
};

struct AnimatorState {
  std::string name;
  float length = 1.0f;  // seconds at speed 1
  bool loop = false;
  std::string trigger;  // a trigger of this name enters the state
  std::string next;     // entered when a non-looping state ends
  // A popup's resting pose: while in this state the object and everything
  // under it is not drawn and takes no tap or press, though it stays active.
  bool hidden = false;
  std::vector<AnimationEvent> events;
  void Fields(FieldVisitor& f) {
    f("name", name);
    f("length", length);
    f("loop", loop);
    f("trigger", trigger);
    f("next", next);
    f("hidden", hidden);
    f("events", events);
  }
};

// An animation controller: parameters, playback speed and the states described
// in the scene. The client draws the current state; events drive the game.
class Animator final : public Component {
  DULCORA_COMPONENT(Animator)
 public:
  void Fields(FieldVisitor& f) override {
    currentPlace_ = kUnknownPlace;  // the states may be written
    f("states", states);
    f("defaultState", defaultState);
    f("speed", speed);
  }
  void Ops(OpBinder& b) override {
    b("SetTrigger", &Animator::SetTrigger);
    b("Play", &Animator::Play);
  }
  void OnCreate() override;
  void OnFrame(float dt) override;

  void SetTrigger(std::string name);
  void ResetTrigger(const std::string& name);
  // Parameters by name; a name is looked up as it is given, not copied.
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetSpeed(float s);
  void Play(std::string state);

  const std::string& currentState() const { return current_; }
  bool hidesObject() const;
  // True when an animator on the object or above it holds it hidden.
  static bool HiddenByAnimation(const GameObject& object);
  float stateTime() const { return stateTime_; }
  // Triggers fired since the last call (for the driver and the client).
  std::vector<std::string> TakeFiredTriggers() { return std::exchange(fired_, {}); }
  const std::vector<std::string>& firedTriggers() const { return fired_; }
  std::vector<std::string> TakeClientTriggers() { return std::exchange(clientFired_, {}); }
  Json Parameters() const;

  std::vector<AnimatorState> states;
  std::string defaultState;
  float speed = 1.0f;

 private:
  const AnimatorState* Find(const std::string& name) const;
  // The current state (null when no state has its name).
  const AnimatorState* Current() const;
  void Enter(const std::string& state);
  void FireEvents(const AnimatorState& s, float from, float to);
  // Kept out of the frame's path, where an event is rare.
  [[gnu::noinline]] void FireEvent(const AnimationEvent& e);
  // An animator has a few parameters, set every frame: a short list read in
  // order beats a tree (the client gets them as an object, in name order).
  template <class T>
  using ParameterList = std::vector<std::pair<std::string, T>>;
  ParameterList<bool> bools_;
  ParameterList<int> ints_;
  ParameterList<float> floats_;
  std::vector<std::string> pendingTriggers_;
  std::vector<std::string> fired_;
  std::vector<std::string> clientFired_;
  std::string current_;
  // Where the current state is in states, kept from the state's entry (or
  // the last write of the fields) on.
  static constexpr std::size_t kUnknownPlace = ~std::size_t{0};
  mutable std::size_t currentPlace_ = kUnknownPlace;
  std::uint64_t entries_ = 0;  // states entered so far
  float stateTime_ = 0.0f;
};

// Sets a trigger on the animator a handle points at, if it is still there.
void Fire(const Ref<Animator>& animator, const char* trigger);

}  // namespace dulcora
