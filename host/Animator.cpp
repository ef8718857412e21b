#include "host/Animator.h"

#include <algorithm>

#include "host/BitCast.h"
#include "host/GameObject.h"
#include "host/OpTable.h"

namespace dulcora {

void Animator::OnCreate() {
  if (current_.empty() && !defaultState.empty()) Enter(defaultState);
}

const AnimatorState* Animator::Find(const std::string& name) const {
  for (const auto& s : states)
    if (s.name == name) return &s;
  return nullptr;
}

const AnimatorState* Animator::Current() const {
  // Read every frame: looked for by name only after an entry or a write.
  if (currentPlace_ < states.size()) return &states[currentPlace_];
  const AnimatorState* s = Find(current_);
  currentPlace_ = s != nullptr ? static_cast<std::size_t>(s - states.data()) : kUnknownPlace;
  return s;
}

void Animator::Enter(const std::string& state) {
  current_ = state;
  currentPlace_ = kUnknownPlace;
  ++entries_;
  stateTime_ = 0.0f;
  gameObject().Touch();
}

bool Animator::hidesObject() const {
  const AnimatorState* s = Current();
  return s != nullptr && s->hidden;
}

bool Animator::HiddenByAnimation(const GameObject& object) {
  for (const GameObject* o = &object; o != nullptr; o = o->parent()) {
    const Animator* a = o->GetComponent<Animator>();
    if (a != nullptr && a->live() && a->hidesObject()) return true;
  }
  return false;
}

void Animator::SetTrigger(std::string name) {
  fired_.push_back(name);
  clientFired_.push_back(name);
  gameObject().Touch();
  // A state entered by this trigger starts now; otherwise the trigger stays
  // set until a state uses it.
  for (const auto& s : states) {
    if (s.trigger == name) {
      Enter(s.name);
      std::erase(pendingTriggers_, name);
      return;
    }
  }
  if (std::find(pendingTriggers_.begin(), pendingTriggers_.end(), name) == pendingTriggers_.end())
    pendingTriggers_.push_back(std::move(name));
}

void Animator::ResetTrigger(const std::string& name) {
  std::erase(pendingTriggers_, name);
}

namespace {
template <class T>
auto FindParameter(T& list, std::string_view name) {
  return std::find_if(list.begin(), list.end(), [name](const auto& p) { return p.first == name; });
}

// Sets a parameter, adding it if it is new; false when it had that value.
template <class List, class Value, class Same>
bool SetParameter(List& list, std::string_view name, Value value, Same same) {
  const auto it = FindParameter(list, name);
  if (it == list.end()) {
    list.emplace_back(std::string(name), value);
    return true;
  }
  if (same(it->second, value)) return false;
  it->second = value;
  return true;
}
}  // namespace

// Setting a parameter to the value it has changes nothing the client sees:
// the object's version stays, so its delta is not made again.
void Animator::SetBool(std::string_view name, bool value) {
  if (SetParameter(bools_, name, value, [](bool a, bool b) { return a == b; }))
    gameObject().Touch();
}
bool Animator::GetBool(std::string_view name) const {
  auto it = FindParameter(bools_, name);
  return it != bools_.end() && it->second;
}
void Animator::SetInteger(std::string_view name, int value) {
  if (SetParameter(ints_, name, value, [](int a, int b) { return a == b; })) gameObject().Touch();
}
int Animator::GetInteger(std::string_view name) const {
  auto it = FindParameter(ints_, name);
  return it == ints_.end() ? 0 : it->second;
}
void Animator::SetFloat(std::string_view name, float value) {
  // By the bits: -0 and a NaN's payload are changes the client is told of.
  auto same = [](float a, float b) {
    return BitCast<std::uint32_t>(a) == BitCast<std::uint32_t>(b);
  };
  if (SetParameter(floats_, name, value, same)) gameObject().Touch();
}
float Animator::GetFloat(std::string_view name) const {
  auto it = FindParameter(floats_, name);
  return it == floats_.end() ? 0.0f : it->second;
}
void Animator::SetSpeed(float s) {
  speed = s;
  gameObject().Touch();
}

void Animator::Play(std::string state) {
  Enter(state);
}

void Animator::FireEvents(const AnimatorState& s, float from, float to) {
  for (const auto& e : s.events)
    if (e.time > from && e.time <= to) FireEvent(e);
}

void Animator::FireEvent(const AnimationEvent& e) {
  std::vector<std::shared_ptr<Component>> comps = gameObject().components();
  for (const auto& c : comps)
    if (c.get() != this && c->live() && OpTable::Has(*c, e.function))
      OpTable::Call(*c, e.function, std::vector<Json>(e.args.begin(), e.args.end()));
}

void Animator::OnFrame(float dt) {
  const AnimatorState* s = Current();
  if (s == nullptr) return;
  const float from = stateTime_;
  const std::uint64_t entries = entries_;
  float to = from + dt * speed;
  // Events at time 0 fire on the first frame of the state.
  FireEvents(*s, from == 0.0f ? -1.0f : from, std::min(to, s->length));
  // An event changed state (only an entry changes the current name).
  if ((entries_ != entries && current_ != s->name) || stateTime_ != from) return;
  if (to >= s->length && s->length > 0.0f) {
    if (s->loop) {
      while (to >= s->length) to -= s->length;
      stateTime_ = to;
      FireEvents(*s, -1.0f, to);
    } else if (!s->next.empty()) {
      Enter(s->next);
    } else {
      stateTime_ = s->length;
    }
    return;
  }
  stateTime_ = to;
}

Json Animator::Parameters() const {
  Json out = Json::object();
  for (const auto& [k, v] : bools_) out[k] = v;
  for (const auto& [k, v] : ints_) out[k] = v;
  for (const auto& [k, v] : floats_) out[k] = static_cast<double>(v);
  return out;
}

void Fire(const Ref<Animator>& animator, const char* trigger) {
  if (Animator* a = animator.get()) a->SetTrigger(trigger);
}

}  // namespace dulcora
