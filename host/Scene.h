#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/Field.h"
#include "host/GameObject.h"

namespace dulcora {

class Collider;
class Host;

// The scene tree and the object lifecycle: creation and scene-start steps,
// activation, copies of templates, destruction, and the lookups components
// use. Tree order is depth-first, parents before children, siblings in order.
class Scene final : public FieldIo {
 public:
  explicit Scene(Host& host);
  ~Scene() override;

  Host& host() const { return *host_; }

  // Building (the scene loader). Objects built here run nothing until Start.
  GameObject& CreateObject(std::string name, GameObject* parent);

  // Runs the creation step of every component of every object active in the
  // hierarchy, then the scene-start step of the same; objects of earlier
  // loads that already started are left alone.
  void Start();
  bool startedOnce() const { return startedOnce_; }

  // Copies a template with its components' current field values; references
  // into the copied subtree point to the copy. The copy is active, placed at
  // the root (or under parent) at the given world position, runs its creation
  // step at once and its scene-start step before its first frame.
  GameObject* Instantiate(const GameObject& original, Vec3 position, GameObject* parent = nullptr);
  // Removes an object and its subtree now (references read empty at once;
  // memory is reclaimed at the end of the frame) or after delay scaled seconds.
  void Destroy(GameObject* object, double delaySeconds = 0.0);
  // Keeps a root object through scene loads.
  void KeepAcrossLoads(GameObject& object);
  // Drops objects that were built but never started (a load that failed).
  void DiscardUnstarted(const std::vector<GameObject*>& roots);
  // Destroys every object that is not kept across loads.
  void UnloadNonPersistent();

  // Lookups. The Find* forms return active objects only.
  template <class T>
  T* FindObjectOfType() const;
  template <class T>
  std::vector<T*> FindObjectsOfType() const;
  GameObject* FindPath(std::string_view path) const;  // active or not
  GameObject* FindById(std::uint64_t id) const;       // active or not; never a removed one
  // The first active object holding an enabled component of that type name:
  // for callers that must not depend on the class itself.
  GameObject* FindObjectWithComponent(std::string_view typeName) const;
  std::string PathOf(const GameObject& object) const override;
  GameObject* Resolve(std::string_view path) const override { return FindPath(path); }

  const std::vector<std::shared_ptr<GameObject>>& roots() const { return roots_; }
  // Visits every object in tree order (active or not); stop by returning false.
  void ForEachObject(const std::function<bool(GameObject&)>& visit) const;

  // Host plumbing.
  void OnActiveChanged(GameObject& object);
  void OnComponentAdded(GameObject& object, Component& component);
  void RunPendingStarts();
  void RunDueDestroys(double now);
  void ReclaimDestroyed();
  // Components of active objects in tree order (not destroyed, enabled or
  // not), rebuilt when the tree changed.
  const std::vector<Component*>& LiveComponents();
  // The same, only those whose type overrides the frame or the physics
  // callback, and only the colliders. The host walks these lists in place:
  // while one is walked (WalkGuard), changes of the tree do not rebuild them,
  // so components added meanwhile wait for the next walk, like a copy taken
  // at the start would have them wait.
  const std::vector<Component*>& FrameComponents();
  const std::vector<Component*>& PhysicsComponents();
  const std::vector<Collider*>& Colliders();
  // The frame and physics lists cut into runs of neighbours of one type:
  // calling each run over its part of the list calls the callbacks in order.
  struct Run {
    CallbackRun call;
    std::uint32_t begin, count;
  };
  const std::vector<Run>& FrameRuns();
  const std::vector<Run>& PhysicsRuns();
  struct WalkGuard {
    explicit WalkGuard(Scene& s) : scene(s) { ++scene.walking_; }
    ~WalkGuard() { --scene.walking_; }
    WalkGuard(const WalkGuard&) = delete;
    WalkGuard& operator=(const WalkGuard&) = delete;
    Scene& scene;
  };
  std::uint64_t NextSerial() { return ++serial_; }
  std::uint64_t structureVersion() const { return structureVersion_; }
  // Objects removed since the last call (ids), for the client's deltas.
  std::vector<std::uint64_t> TakeRemoved();

 private:
  void Activate(GameObject& object, bool parentActive, bool lifecycle);
  void CreateComponent(Component& c);
  void DestroyNow(GameObject& object);
  void MarkDestroyed(GameObject& object);
  std::shared_ptr<GameObject> CloneTree(const GameObject& original, GameObject* parent,
                                        std::vector<std::pair<const GameObject*, GameObject*>>& map,
                                        std::vector<std::pair<Component*, Component*>>& comps);
  void Dirty() { ++structureVersion_; }
  // The frame, physics and collider lists change only when a component that
  // is on one of them comes or goes: most objects shown, hidden, made or
  // removed hold none.
  void DirtyLists() { ++listsVersion_; }
  static bool OnCallbackLists(const Component& c) {
    return c.lists_ != 0;
  }
  void RefreshLists(bool live);
  void CollectLists(GameObject& object, bool live, bool calls);

  Host* host_;
  std::vector<std::shared_ptr<GameObject>> roots_;
  std::vector<std::weak_ptr<Component>> pendingStart_;
  struct DelayedDestroy {
    double at;
    ObjectRef object;
  };
  std::vector<DelayedDestroy> delayed_;
  std::vector<std::shared_ptr<GameObject>> graveyard_;
  std::vector<std::uint64_t> removed_;
  std::vector<Component*> live_;
  std::vector<Component*> frame_;
  std::vector<Component*> physics_;
  std::vector<Run> frameRuns_;
  std::vector<Run> physicsRuns_;
  std::vector<Collider*> colliders_;
  std::uint64_t liveVersion_ = ~0ull;
  std::uint64_t listsVersion_ = 0;
  std::uint64_t listedVersion_ = ~0ull;
  int walking_ = 0;
  std::uint64_t structureVersion_ = 0;
  std::uint64_t serial_ = 0;
  std::uint64_t nextObjectId_ = 0;
  bool startedOnce_ = false;
  bool starting_ = false;
};

template <class T>
T* Scene::FindObjectOfType() const {
  T* found = nullptr;
  ForEachObject([&](GameObject& o) {
    if (!o.activeInHierarchy()) return true;
    for (const auto& c : o.components())
      if (c->enabled() && !c->destroyed())
        if (T* t = dynamic_cast<T*>(c.get())) {
          found = t;
          return false;
        }
    return true;
  });
  return found;
}

template <class T>
std::vector<T*> Scene::FindObjectsOfType() const {
  std::vector<T*> out;
  ForEachObject([&](GameObject& o) {
    if (!o.activeInHierarchy()) return true;
    for (const auto& c : o.components())
      if (c->enabled() && !c->destroyed())
        if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return true;
  });
  return out;
}

}  // namespace dulcora
