/*
 * Changes an effect's play state and rate, touching the owning object after each change; replaying
 * still raises the count.
 */
#include "host/ParticleSystem.h"

#include "host/GameObject.h"

namespace dulcora {

void ParticleSystem::Play() {
  playing_ = true;
  ++plays_;
  gameObject().Touch();
}

void ParticleSystem::Stop() {
  playing_ = false;
  gameObject().Touch();
}

void ParticleSystem::SetEmissionRate(float rate) {
  emissionRate = rate;
  gameObject().Touch();
}

}  // namespace dulcora
