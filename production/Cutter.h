#pragma once
#include <vector>

#include "host/Component.h"

namespace dulcora {

class Animator;
class ParticleSystem;

// The cutting station of a stepped line: cuts (animation and sparks) from the
// moment a product's front enters until its back does.
class Cutter final : public Component {
  DULCORA_COMPONENT(Cutter)
 public:
  void Fields(FieldVisitor& f) override;
  void Ops(OpBinder& b) override;
  void OnSceneStart() override;
  void OnContact(GameObject& other) override;

  // true begins cutting, false stops it.
  void CandyStages(bool phase);

  std::vector<Ref<ParticleSystem>> candyParticles;
  // The emission of each effect, whose rate the cutting sets.
  std::vector<Ref<ParticleSystem>> candyEmmision;
  Ref<Animator> _animator;
};

}  // namespace dulcora
