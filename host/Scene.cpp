/*
 * Owns the object tree and drives component lifecycles. Objects are held by shared pointers in
 * roots_ and in their parent's child list, with raw pointers leading back up. Activate settles
 * which objects are active and then runs callbacks; CreateComponent queues a component for its
 * start, which RunPendingStarts delivers later. Destroying moves an object to graveyard_, where
 * its memory stays until ReclaimDestroyed, so pointers held during a callback keep working. The
 * component lists are rebuilt on request, when the version counters show them to be stale.
 */
#include "host/Scene.h"

#include <algorithm>

#include "host/Collider.h"
#include "host/Host.h"

namespace dulcora {

Scene::Scene(Host& host) : host_(&host) {}

Scene::~Scene() {
  // Components may hold routines owned by the host's scheduler; those are
  // dropped by the scheduler itself. Nothing else to undo.
}

GameObject& Scene::CreateObject(std::string name, GameObject* parent) {
  auto object = std::make_shared<GameObject>(*this, std::move(name), ++nextObjectId_);
  // Taken before the shared pointer is moved into the owning list, which leaves object empty.
  GameObject& ref = *object;
  object->parent_ = parent;
  if (parent != nullptr) {
    parent->children_.push_back(std::move(object));
  } else {
    roots_.push_back(std::move(object));
  }
  Dirty();
  return ref;
}

void Scene::ForEachObject(const std::function<bool(GameObject&)>& visit) const {
  // Depth-first, parents before children; stops when visit returns false.
  std::vector<GameObject*> stack;
  // Pushed in reverse so that the first root is popped first; children are handled the same way
  // below.
  for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(it->get());
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    // Skipping here leaves out the whole subtree, which MarkDestroyed has flagged as well.
    if (o->destroyed()) continue;
    if (!visit(*o)) return;
    const auto& ch = o->children();
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(it->get());
  }
}

GameObject* Scene::FindById(std::uint64_t id) const {
  GameObject* found = nullptr;
  ForEachObject([&](GameObject& o) {
    if (o.id() != id || o.destroyed()) return true;
    found = &o;
    return false;
  });
  return found;
}

GameObject* Scene::FindObjectWithComponent(std::string_view typeName) const {
  GameObject* found = nullptr;
  ForEachObject([&](GameObject& o) {
    if (!o.activeInHierarchy()) return true;
    for (const auto& c : o.components())
      if (c->enabled() && !c->destroyed() && c->TypeName() == typeName) {
        found = &o;
        return false;
      }
    return true;
  });
  return found;
}

// Walks one name at a time and takes the first live root that matches. For "/A/B" it finds root A,
// cuts the path to "B" and asks A for that child. A path without a leading slash, or "/" alone,
// gives nullptr.
GameObject* Scene::FindPath(std::string_view path) const {
  if (path.empty() || path[0] != '/') return nullptr;
  path.remove_prefix(1);
  GameObject* current = nullptr;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    GameObject* next = nullptr;
    if (current == nullptr) {
      for (const auto& r : roots_)
        if (!r->destroyed() && r->name() == name) {
          next = r.get();
          break;
        }
    } else {
      next = current->Child(name);
    }
    if (next == nullptr) return nullptr;
    current = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return current;
}

// Climbs to the root and joins the names in reverse, giving "/A/B" for B under A. Siblings that
// share a name get the same path, so a path need not lead back to this object.
std::string Scene::PathOf(const GameObject& object) const {
  std::vector<const GameObject*> chain;
  for (const GameObject* o = &object; o != nullptr; o = o->parent()) chain.push_back(o);
  std::string out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) out += "/" + (*it)->name();
  return out;
}

void Scene::CreateComponent(Component& c) {
  if (c.created_ || c.destroyed_) return;
  // Set before the callback, so that a nested call for the same component returns at once.
  c.created_ = true;
  c.OnCreate();
  // OnCreate may have destroyed or switched off the component, and then it must not be told that
  // it is enabled.
  if (c.destroyed_ || !c.live()) return;
  c.OnEnabled();
  if (!c.started_) pendingStart_.push_back(c.weak_from_this());
}

void Scene::Start() {
  // While this is set, objects activated or instantiated by an OnCreate run their own lifecycle
  // straight away.
  starting_ = true;
  // Work out who is active, then create every live component in tree order.
  for (const auto& r : roots_) Activate(*r, true, false);
  // Collected up front as weak pointers, because the callbacks may change the tree during the
  // loop.
  std::vector<std::weak_ptr<Component>> all;
  ForEachObject([&](GameObject& o) {
    if (!o.activeInHierarchy()) return true;
    for (const auto& c : o.components()) all.push_back(c);
    return true;
  });
  for (const auto& w : all) {
    auto c = w.lock();
    // An earlier callback may already have created, destroyed or deactivated this one, so its
    // state is checked again.
    if (c && !c->created_ && !c->destroyed_ && c->gameObject().activeInHierarchy())
      CreateComponent(*c);
  }
  startedOnce_ = true;
  starting_ = false;
  // Starts come after the creation loop, so an OnSceneStart can rely on the components created
  // there.
  RunPendingStarts();
}

void Scene::Activate(GameObject& object, bool parentActive, bool lifecycle) {
  // First settle who is active in the whole subtree, so that creation steps
  // run below already see their children as active; then run the callbacks.
  std::vector<std::pair<GameObject*, bool>> changed;
  bool listsChanged = false;
  auto settle = [&](GameObject& o, bool parent, auto& self) -> void {
    const bool active = parent && o.activeSelf_ && !o.destroyed_;
    // Only objects whose state really flips are recorded: switching off a parent whose child was
    // already inactive records the parent alone.
    if (active != o.activeInHierarchy_) {
      o.activeInHierarchy_ = active;
      o.Touch();
      for (const auto& c : o.components_) {
        c->RefreshLive();
        if (!c->destroyed_ && OnCallbackLists(*c)) listsChanged = true;
      }
      changed.emplace_back(&o, active);
    }
    // The lambda receives itself as a parameter, since a lambda has no name by which to recurse.
    for (const auto& child : o.children_) self(*child, active, self);
  };
  settle(object, parentActive, settle);
  if (changed.empty()) return;
  Dirty();
  if (listsChanged) DirtyLists();
  if (!lifecycle) return;
  for (auto& [o, active] : changed) {
    if (o->activeInHierarchy_ != active) continue;  // flipped again by a callback
    // Copy: a callback may add components to this object.
    std::vector<std::shared_ptr<Component>> comps = o->components_;
    for (const auto& c : comps) {
      if (c->destroyed_) continue;
      if (active) {
        if (!c->created_) {
          CreateComponent(*c);
        } else if (c->enabled_) {
          c->OnEnabled();
          // An object can be switched off before its component ever started; it is queued again
          // here.
          if (!c->started_) pendingStart_.push_back(c);
        }
      } else if (c->created_ && c->enabled_) {
        c->OnDisabled();
        // Stopped after OnDisabled, so a routine started by that callback does not survive either.
        c->StopAllRoutines();
      }
    }
  }
}

void Scene::OnActiveChanged(GameObject& object) {
  // A root has no parent to hold it back, so it counts as having an active one.
  const bool parentActive = object.parent_ == nullptr || object.parent_->activeInHierarchy_;
  Activate(object, parentActive, startedOnce_ || starting_);
}

void Scene::OnComponentAdded(GameObject& object, Component& component) {
  Dirty();
  if (object.activeInHierarchy_ && OnCallbackLists(component)) DirtyLists();
  // Before the first start nothing is created here; Start picks the component up from the tree.
  // Inactive objects wait for Activate.
  if (!startedOnce_ || !object.activeInHierarchy_) return;
  if (!component.created_) {
    CreateComponent(component);
  } else if (!component.started_ && component.live()) {
    pendingStart_.push_back(component.weak_from_this());
  }
}

void Scene::RunPendingStarts() {
  // OnSceneStart may queue further components, so batches are taken until none is left. Moving the
  // batch out first keeps those additions from disturbing the loop.
  while (!pendingStart_.empty()) {
    auto batch = std::move(pendingStart_);
    pendingStart_.clear();
    for (const auto& w : batch) {
      auto c = w.lock();
      // A component queued twice starts once. One that is not live is dropped from the queue with
      // started_ still false, so that it can be queued again later.
      if (!c || c->started_ || !c->live()) continue;
      c->started_ = true;
      c->OnSceneStart();
    }
  }
}

// Copies the structure and basic state of a subtree, with new ids and no destroyed parts, and
// records each original with its copy in map and comps. Field values are left to Instantiate,
// which needs the complete map. The caller must link the returned root into a list.
std::shared_ptr<GameObject> Scene::CloneTree(
    const GameObject& original, GameObject* parent,
    std::vector<std::pair<const GameObject*, GameObject*>>& map,
    std::vector<std::pair<Component*, Component*>>& comps) {
  auto copy = std::make_shared<GameObject>(*this, original.name_, ++nextObjectId_);
  copy->tag_ = original.tag_;
  copy->activeSelf_ = original.activeSelf_;
  copy->parent_ = parent;
  copy->localPosition_ = original.localPosition_;
  copy->localEuler_ = original.localEuler_;
  copy->localScale_ = original.localScale_;
  map.emplace_back(&original, copy.get());
  for (const auto& c : original.components_) {
    if (c->destroyed_) continue;
    auto fresh = c->MakeEmpty();
    fresh->object_ = copy.get();
    fresh->serial_ = NextSerial();
    fresh->enabled_ = c->enabled_;
    // Comes after the owner and the enabled flag are set on the new component.
    fresh->RefreshLive();
    fresh->ReadListKinds();
    copy->components_.push_back(fresh);
    comps.emplace_back(c.get(), fresh.get());
  }
  for (const auto& child : original.children_) {
    if (child->destroyed_) continue;
    copy->children_.push_back(CloneTree(*child, copy.get(), map, comps));
  }
  return copy;
}

namespace {
class CollectVisitor final : public FieldVisitor {
 public:
  void Visit(std::string_view, FieldHandle& field) override { fields.push_back(field.Clone()); }
  std::vector<std::unique_ptr<FieldHandle>> fields;
};
// Pairs fields by position, not by name, so Fields has to visit them in the same order on the
// original and the copy.
class CopyVisitor final : public FieldVisitor {
 public:
  explicit CopyVisitor(const std::vector<std::unique_ptr<FieldHandle>>& from) : from_(from) {}
  void Visit(std::string_view, FieldHandle& field) override {
    if (i_ < from_.size()) field.CopyFrom(*from_[i_]);
    ++i_;
  }

 private:
  const std::vector<std::unique_ptr<FieldHandle>>& from_;
  std::size_t i_ = 0;
};
}  // namespace

// Builds the whole copy before any callback can see it: structure first, then field values, then
// references, and only then the link into the tree, the position and the activation.
GameObject* Scene::Instantiate(const GameObject& original, Vec3 position, GameObject* parent) {
  std::vector<std::pair<const GameObject*, GameObject*>> map;
  std::vector<std::pair<Component*, Component*>> comps;
  auto copy = CloneTree(original, parent, map, comps);
  // A copy of "Coin" that receives id 12 is named "Coin#12".
  copy->name_ = original.name_ + "#" + std::to_string(copy->id_);
  // The copy's root is switched on even when the original is inactive, so an inactive object can
  // serve as a template. Its children keep their own setting.
  copy->activeSelf_ = true;
  for (auto& [from, to] : comps) {
    CollectVisitor collect;
    from->Fields(collect);
    CopyVisitor paste(collect.fields);
    to->Fields(paste);
  }
  // References to objects inside the original tree are turned to their copies; those pointing
  // outside it stay as they are.
  const RefRemap remap = [&map](GameObject* o) -> GameObject* {
    for (const auto& [from, to] : map)
      if (from == o) return to;
    return o;
  };
  // Named again for the lambda: clang 14 cannot capture a structured binding.
  for (auto& [from, to] : comps)
    RemapFields([target = to](FieldVisitor& f) { target->Fields(f); }, remap);
  GameObject* result = copy.get();
  if (parent != nullptr) {
    parent->children_.push_back(std::move(copy));
  } else {
    roots_.push_back(std::move(copy));
  }
  // Set before activation, so that OnCreate already sees the new place.
  result->SetPosition(position);
  Dirty();
  if (startedOnce_ || starting_) {
    Activate(*result, parent == nullptr || parent->activeInHierarchy_, true);
  }
  return result;
}

// Flags the whole subtree, which makes handles to it read empty at once, and notes the ids for
// TakeRemoved.
void Scene::MarkDestroyed(GameObject& object) {
  object.destroyed_ = true;
  removed_.push_back(object.id_);
  for (const auto& c : object.components_) {
    c->destroyed_ = true;
    c->live_ = false;
  }
  for (const auto& child : object.children_) MarkDestroyed(*child);
}

// The order matters: OnDisabled runs while the object is not yet flagged, then routines are
// stopped, and only then is the subtree marked and detached.
void Scene::DestroyNow(GameObject& object) {
  if (object.destroyed_) return;
  if (object.activeInHierarchy_) {
    object.activeSelf_ = false;
    Activate(object, false, startedOnce_);
  }
  auto stopRoutines = [this](GameObject& o, auto& self) -> void {
    // The scheduler holds owners by raw address, so no routine may remain once the components can
    // be freed.
    for (const auto& c : o.components_) host_->routines().StopAll(*c);
    for (const auto& ch : o.children_) self(*ch, self);
  };
  stopRoutines(object, stopRoutines);
  MarkDestroyed(object);
  auto& siblings = object.parent_ != nullptr ? object.parent_->children_ : roots_;
  auto it = std::find_if(siblings.begin(), siblings.end(),
                         [&](const std::shared_ptr<GameObject>& p) { return p.get() == &object; });
  if (it != siblings.end()) {
    // Shared ownership passes to the graveyard before the erase, so the object outlives its
    // removal from the list.
    graveyard_.push_back(*it);
    siblings.erase(it);
  }
  Dirty();
}

void Scene::Destroy(GameObject* object, double delaySeconds) {
  if (object == nullptr || object->destroyed_) return;
  if (delaySeconds > 0.0) {
    // Held as a handle, so an object destroyed in the meantime is simply passed over when the time
    // comes.
    delayed_.push_back({host_->time() + delaySeconds, ObjectRef(object)});
    return;
  }
  DestroyNow(*object);
}

// Marks the root, because UnloadNonPersistent looks at roots only. Keeping B in "/A/B" therefore
// keeps all of A.
void Scene::KeepAcrossLoads(GameObject& object) {
  GameObject* root = &object;
  while (root->parent_ != nullptr) root = root->parent_;
  root->persistent_ = true;
}

// Drops roots straight from the list, with no callbacks, no recorded ids and no graveyard. The
// given pointers may dangle afterwards, so both kinds of list are marked stale.
void Scene::DiscardUnstarted(const std::vector<GameObject*>& roots) {
  for (GameObject* r : roots) {
    std::erase_if(roots_, [r](const std::shared_ptr<GameObject>& p) { return p.get() == r; });
  }
  Dirty();
  DirtyLists();
}

void Scene::UnloadNonPersistent() {
  // A copy is walked because DestroyNow erases from roots_.
  std::vector<std::shared_ptr<GameObject>> roots = roots_;
  for (const auto& r : roots)
    if (!r->persistent_) DestroyNow(*r);
  delayed_.clear();
}

void Scene::RunDueDestroys(double now) {
  if (delayed_.empty()) return;
  // Due entries are moved out before any is destroyed, since a callback may call Destroy with a
  // delay and so add to delayed_.
  std::vector<DelayedDestroy> due;
  std::erase_if(delayed_, [&](const DelayedDestroy& d) {
    if (now + 1e-9 >= d.at) {
      due.push_back(d);
      return true;
    }
    return false;
  });
  for (auto& d : due)
    if (GameObject* o = d.object.get()) DestroyNow(*o);
}

// Frees what DestroyNow set aside, unless something else still shares ownership. Raw pointers to
// those objects must no longer be in use.
void Scene::ReclaimDestroyed() {
  if (!graveyard_.empty()) graveyard_.clear();
}

// Appends a subtree's components in tree order to the lists asked for; an inactive object ends the
// descent, as nothing below it can be active.
void Scene::CollectLists(GameObject& o, bool live, bool calls) {
  if (o.destroyed_ || !o.activeInHierarchy_) return;
  for (const auto& c : o.components_) {
    if (c->destroyed_) continue;
    Component* p = c.get();
    if (live) live_.push_back(p);
    if (!calls) continue;
    // Asked of the type again only for those on a list: a rebuild is rare.
    const HostRuns runs = (p->lists_ & (Component::kOnFrameList | Component::kOnPhysicsList)) != 0
                              ? p->HostCallbackRuns()
                              : HostRuns{};
    // Groups neighbours that share a callback without reordering them. Callbacks X, X, Y, X give
    // three runs: X from index 0 with 2 entries, Y from 2 with 1, and X from 3 with 1.
    auto add = [p](std::vector<Component*>& list, std::vector<Run>& cuts, CallbackRun call) {
      if (cuts.empty() || cuts.back().call != call)
        cuts.push_back({call, static_cast<std::uint32_t>(list.size()), 0});
      ++cuts.back().count;
      list.push_back(p);
    };
    if (runs.frame != nullptr) add(frame_, frameRuns_, runs.frame);
    if (runs.physics != nullptr) add(physics_, physicsRuns_, runs.physics);
    if ((p->lists_ & Component::kCollider) != 0) colliders_.push_back(static_cast<Collider*>(p));
  }
  for (const auto& child : o.children_) CollectLists(*child, live, calls);
}

// The live list is asked for seldom (pause, quit); the others every frame.
void Scene::RefreshLists(bool live) {
  // A list being walked must not be rebuilt under the walker, so callers get the old one
  // meanwhile, and it may still name components destroyed since.
  if (walking_ > 0) return;
  // The two groups go stale separately: a structure change affects the live list, while the
  // callback lists have a version of their own.
  live = live && liveVersion_ != structureVersion_;
  const bool calls = listedVersion_ != listsVersion_;
  if (!live && !calls) return;
  if (live) live_.clear();
  if (calls) {
    frame_.clear();
    physics_.clear();
    frameRuns_.clear();
    physicsRuns_.clear();
    colliders_.clear();
  }
  for (const auto& r : roots_) CollectLists(*r, live, calls);
  if (live) liveVersion_ = structureVersion_;
  // When the callback lists were not rebuilt the versions already match, so this changes nothing.
  listedVersion_ = listsVersion_;
}

const std::vector<Component*>& Scene::LiveComponents() {
  RefreshLists(true);
  return live_;
}
const std::vector<Component*>& Scene::FrameComponents() {
  RefreshLists(false);
  return frame_;
}
const std::vector<Component*>& Scene::PhysicsComponents() {
  RefreshLists(false);
  return physics_;
}
const std::vector<Scene::Run>& Scene::FrameRuns() {
  RefreshLists(false);
  return frameRuns_;
}
const std::vector<Scene::Run>& Scene::PhysicsRuns() {
  RefreshLists(false);
  return physicsRuns_;
}
const std::vector<Collider*>& Scene::Colliders() {
  RefreshLists(false);
  return colliders_;
}

// Hands over the ids gathered since the last call and leaves the list empty, so they are reported
// once.
std::vector<std::uint64_t> Scene::TakeRemoved() {
  return std::exchange(removed_, {});
}

}  // namespace dulcora
