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

void Animator::Enter(const std::string& state) {
  current_ = state;
  stateTime_ = 0.0f;
  gameObject().Touch();
}

bool Animator::hidesObject() const {
  const AnimatorState* s = Find(current_);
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

// Setting a parameter to the value it has changes nothing the client sees:
// the object's version stays, so its delta is not made again.
void Animator::SetBool(const std::string& name, bool value) {
  const auto [it, added] = bools_.try_emplace(name, value);
  if (!added && it->second == value) return;
  it->second = value;
  gameObject().Touch();
}
bool Animator::GetBool(const std::string& name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}
void Animator::SetInteger(const std::string& name, int value) {
  const auto [it, added] = ints_.try_emplace(name, value);
  if (!added && it->second == value) return;
  it->second = value;
  gameObject().Touch();
}
int Animator::GetInteger(const std::string& name) const {
  auto it = ints_.find(name);
  return it == ints_.end() ? 0 : it->second;
}
void Animator::SetFloat(const std::string& name, float value) {
  const auto [it, added] = floats_.try_emplace(name, value);
  // By the bits: -0 and a NaN's payload are changes the client is told of.
  if (!added && BitCast<std::uint32_t>(it->second) == BitCast<std::uint32_t>(value)) return;
  it->second = value;
  gameObject().Touch();
}
float Animator::GetFloat(const std::string& name) const {
  auto it = floats_.find(name);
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
  for (const auto& e : s.events) {
    if (e.time > from && e.time <= to) {
      std::vector<std::shared_ptr<Component>> comps = gameObject().components();
      for (const auto& c : comps)
        if (c.get() != this && c->live() && OpTable::Has(*c, e.function))
          OpTable::Call(*c, e.function, std::vector<Json>(e.args.begin(), e.args.end()));
    }
  }
}

void Animator::OnFrame(float dt) {
  const AnimatorState* s = Find(current_);
  if (s == nullptr) return;
  const float from = stateTime_;
  float to = from + dt * speed;
  // Events at time 0 fire on the first frame of the state.
  FireEvents(*s, from == 0.0f ? -1.0f : from, std::min(to, s->length));
  if (current_ != s->name || stateTime_ != from) return;  // an event changed state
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

}  // namespace dulcora
