#pragma once
#include <cstddef>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

#include "host/Field.h"
#include "host/Operation.h"
#include "host/Ref.h"
#include "host/Routine.h"

namespace dulcora {

class AppContext;
class Component;
class GameObject;
class Host;
class Scene;

// The per-frame host calls a component type overrides; the host's frame and
// physics loops visit only the components that have something to do there.
enum HostCallback : unsigned { kFrameCallback = 1u, kPhysicsCallback = 2u };

// A member pointer to a callback is of type `void (Component::*)(float)` only
// while no class between Component and the type declares that callback.
template <class FrameMember, class PhysicsMember>
constexpr unsigned HostCallbacksOf() {
  using Inherited = void (Component::*)(float);
  return (std::is_same_v<FrameMember, Inherited> ? 0u : kFrameCallback) |
         (std::is_same_v<PhysicsMember, Inherited> ? 0u : kPhysicsCallback);
}

// Calls the frame (or physics) callback of a run of components of one type,
// in order, skipping those that are not live or not started yet. Written per
// type by DULCORA_COMPONENT, where the call needs no virtual lookup.
using CallbackRun = void (*)(Component* const* components, std::size_t count, float dt);
struct HostRuns {
  CallbackRun frame = nullptr;    // null: the type does not override OnFrame
  CallbackRun physics = nullptr;  // null: nor OnPhysicsStep
};

// How many components ahead a run asks the memory for: they are separate
// allocations, and a callback is short next to a cache miss.
inline constexpr std::size_t kRunPrefetch = 8;

// Declares a component type's name (the one scenes and the driver use), how
// to make an empty one for loading and copying, and which frame callbacks it
// overrides.
#define DULCORA_COMPONENT(Name)                                                    \
 public:                                                                           \
  static constexpr std::string_view kTypeName = #Name;                             \
  std::string_view TypeName() const override {                                     \
    return kTypeName;                                                              \
  }                                                                                \
  std::shared_ptr<Component> MakeEmpty() const override {                          \
    return std::make_shared<Name>();                                               \
  }                                                                                \
  ::dulcora::HostRuns HostCallbackRuns() const override {                          \
    constexpr unsigned calls = ::dulcora::HostCallbacksOf<                         \
        decltype(&Name::OnFrame), decltype(&Name::OnPhysicsStep)>();               \
    return {(calls & ::dulcora::kFrameCallback) != 0 ? &Name::DulcoraRunFrames     \
                                                     : nullptr,                    \
            (calls & ::dulcora::kPhysicsCallback) != 0 ? &Name::DulcoraRunPhysics  \
                                                       : nullptr};                 \
  }                                                                                \
  static void DulcoraRunFrames(::dulcora::Component* const* run, std::size_t count, \
                               float dt) {                                         \
    for (std::size_t i = 0; i < count; ++i) {                                      \
      if (i + ::dulcora::kRunPrefetch < count)                                     \
        __builtin_prefetch(run[i + ::dulcora::kRunPrefetch]);                      \
      if (run[i]->live() && run[i]->started()) static_cast<Name*>(run[i])->OnFrame(dt); \
    }                                                                              \
  }                                                                                \
  static void DulcoraRunPhysics(::dulcora::Component* const* run, std::size_t count, \
                                float dt) {                                        \
    for (std::size_t i = 0; i < count; ++i) {                                      \
      if (i + ::dulcora::kRunPrefetch < count)                                     \
        __builtin_prefetch(run[i + ::dulcora::kRunPrefetch]);                      \
      if (run[i]->live() && run[i]->started())                                     \
        static_cast<Name*>(run[i])->OnPhysicsStep(dt);                             \
    }                                                                              \
  }

// Behaviour attached to a scene object. The host calls the On* members at the
// moments their names say; a component lists its fields and operations once.
class Component : public std::enable_shared_from_this<Component> {
 public:
  virtual ~Component();
  virtual std::string_view TypeName() const = 0;
  virtual std::shared_ptr<Component> MakeEmpty() const = 0;
  // The runs that call this type's frame and physics callbacks (written by
  // DULCORA_COMPONENT); by default both, through the virtual calls.
  virtual HostRuns HostCallbackRuns() const { return {&RunFramesVirtually, &RunPhysicsVirtually}; }

  virtual void Fields(FieldVisitor&) {}
  virtual void Ops(OpBinder&) {}

  // The creation step: once, when the object is first active in the scene.
  virtual void OnCreate() {}
  // The scene-start step: after every creation step of the scene, or before
  // the first frame of an object that became active later.
  virtual void OnSceneStart() {}
  virtual void OnFrame(float /*dt*/) {}
  virtual void OnPhysicsStep(float /*dt*/) {}
  virtual void OnTap() {}
  virtual void OnContact(GameObject& /*other*/) {}
  virtual void OnEnabled() {}
  virtual void OnDisabled() {}
  virtual void OnPause(bool /*paused*/) {}
  virtual void OnQuit() {}

  GameObject& gameObject() const { return *object_; }
  Scene& scene() const;
  Host& host() const;
  AppContext& app() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool destroyed() const { return destroyed_; }
  bool created() const { return created_; }
  bool started() const { return started_; }
  // Active in the hierarchy, enabled and not destroyed: gets host calls.
  // Kept up to date by the scene at every change of those three.
  bool live() const { return live_; }
  std::uint64_t serial() const { return serial_; }

  // Timed sequences: the routine runs at once up to its first wait; it is
  // resumed by the host in scaled game time and dropped with this component's
  // object or when the object is deactivated.
  void StartRoutine(Routine routine);
  void StopAllRoutines();

  // Lookups on this object, its parents and its children (Get* skip nothing;
  // the "InParent"/"InChildren" forms include this object, like a search that
  // starts here).
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInParent() const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

 private:
  friend class GameObject;
  friend class Scene;
  static void RunFramesVirtually(Component* const* run, std::size_t count, float dt);
  static void RunPhysicsVirtually(Component* const* run, std::size_t count, float dt);
  void RefreshLive();
  // Which of the scene's callback lists the type is on, asked once when the
  // component joins its object. A byte in what would be padding: the frame
  // loops read components by the thousand, so they stay as small as they were.
  void ReadListKinds();
  enum ListKind : std::uint8_t { kOnFrameList = 1, kOnPhysicsList = 2, kCollider = 4 };
  GameObject* object_ = nullptr;
  std::uint64_t serial_ = 0;
  bool live_ = false;
  bool enabled_ = true;
  bool destroyed_ = false;
  bool created_ = false;
  bool started_ = false;
  std::uint8_t lists_ = 0;  // ListKind bits
};

}  // namespace dulcora
