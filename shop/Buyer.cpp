/*
 * Moves a customer along its points and plays its animations and emoji effects. NextStep picks the
 * next point and hands it to the agent, and OnFrame turns the agent's velocity into the walk flag.
 * UseAnimation marks a buyer at the counter as served, which the delayed routine started by
 * NextStep reads before it complains.
 */
#include "shop/Buyer.h"

#include "host/Animator.h"
#include "host/AppContext.h"
#include "host/GameObject.h"
#include "host/NavAgent.h"
#include "host/ParticleSystem.h"
#include "platform/Random.h"

namespace dulcora {

void Buyer::Fields(FieldVisitor& f) {
  f("_bag", _bag);
  f("emojiParticle", emojiParticle);
  f("_agent", _agent);
  f("_points", _points);
  f("_currentPosition", _currentPosition);
  f("_animator", _animator);
  f("_walk", _walk);
  f("_isEmpty", _isEmpty);
}

void Buyer::Ops(OpBinder& b) {
  b("NextStep", &Buyer::NextStep);
  b("UseAnimation", &Buyer::UseAnimation);
  b("UpdateAgentSpeed", &Buyer::UpdateAgentSpeed);
}

void Buyer::OnCreate() {
  _animator = GetComponent<Animator>();
  _agent = GetComponent<NavAgent>();
}

void Buyer::OnFrame(float) {
  const NavAgent* agent = _agent.get();
  _walk = agent != nullptr && agent->velocity().Length() > 0.0f;
  if (Animator* animator = _animator.get()) animator->SetBool("walk", _walk);
}

void Buyer::SetPoints(std::vector<Vec3> points) {
  _points = std::move(points);
}

// With eight points, index 7 gives next = 8, so the bag is hidden and the buyer heads for point 0.
// The sum is made in 64 bits so that it cannot overflow. An empty path resets the index to 0, and
// the range check then returns before any point is read.
void Buyer::NextStep() {
  const std::int64_t next = static_cast<std::int64_t>(_currentPosition) + 1;
  const auto count = static_cast<std::int64_t>(_points.size());
  if (next >= count) {
    if (GameObject* bag = _bag.get()) bag->SetActive(false);
    _currentPosition = 0;
  } else {
    _currentPosition = static_cast<std::int32_t>(next);
    if (_currentPosition == kCounter) StartRoutine(EmojiActivation());
  }
  // A start position set below -1 has no point to walk to yet.
  if (_currentPosition < 0 || _currentPosition >= count) return;
  if (NavAgent* agent = _agent.get())
    agent->SetDestination(_points[static_cast<std::size_t>(_currentPosition)]);
}

void Buyer::UseAnimation(float delay) {
  // ShopLine calls this on all its buyers; those elsewhere on the path are left alone here.
  if (_currentPosition != kCounter) return;
  _isEmpty = true;
  PlayEmoji(3);
  if (GameObject* bag = _bag.get()) bag->SetActive(true);
  StartRoutine(PickAnimation(delay));
}

void Buyer::UpdateAgentSpeed(float speed) {
  if (NavAgent* agent = _agent.get()) agent->speed = speed;
}

Routine Buyer::PickAnimation(float delay) {
  co_await Wait(delay);
  if (Animator* animator = _animator.get()) animator->SetTrigger("pick");
}

Routine Buyer::EmojiActivation() {
  co_await Wait(kUnservedDelay);
  // Read after the wait, so being served in the meantime prevents the complaint.
  if (!_isEmpty) PlayEmoji(0);
}

void Buyer::PlayEmoji(int first) {
  const int k = app().services().random->Range(first, first + 3);
  // A short effect list can leave the drawn index without an entry; nothing plays then.
  if (k < 0 || static_cast<std::size_t>(k) >= emojiParticle.size()) return;
  if (ParticleSystem* effect = emojiParticle[static_cast<std::size_t>(k)].get()) effect->Play();
}

}  // namespace dulcora
