/*
 * Switches cutting on and off as tagged objects touch the station. OnContact turns the tags
 * "startCandy" and "endCandy" into calls of CandyStages, which sets the animator's "cut" flag and
 * gives all effects one common emission rate. Contacts are not counted, so the latest one decides.
 */
#include "production/Cutter.h"

#include "host/Animator.h"
#include "host/AppContext.h"
#include "host/GameObject.h"
#include "host/ParticleSystem.h"
#include "platform/Random.h"

namespace dulcora {

namespace {

// Sparks per second while cutting: 5 or 6.
constexpr int kRateFrom = 5;
constexpr int kRateUntil = 7;

}  // namespace

void Cutter::Fields(FieldVisitor& f) {
  f("candyParticles", candyParticles);
  f("candyEmmision", candyEmmision);
  f("_animator", _animator);
}

void Cutter::Ops(OpBinder& b) {
  b("CandyStages", &Cutter::CandyStages);
}

void Cutter::OnSceneStart() {
  candyEmmision = candyParticles;
}

void Cutter::OnContact(GameObject& other) {
  if (other.CompareTag("startCandy")) CandyStages(true);
  if (other.CompareTag("endCandy")) CandyStages(false);
}

void Cutter::CandyStages(bool phase) {
  int rate = 0;
  if (phase) {
    Random* random = app().services().random;
    // Without a random service the rate is simply 5, and when stopping it stays 0.
    rate = random != nullptr ? random->Range(kRateFrom, kRateUntil) : kRateFrom;
  }
  if (Animator* animator = _animator.get()) animator->SetBool("cut", phase);
  for (const Ref<ParticleSystem>& emission : candyEmmision)
    if (ParticleSystem* effect = emission.get()) effect->SetEmissionRate(static_cast<float>(rate));
}

}  // namespace dulcora
