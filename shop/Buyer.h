#pragma once
#include <cstdint>
#include <vector>

#include "host/Component.h"
#include "host/Math.h"

namespace dulcora {

class Animator;
class NavAgent;
class ParticleSystem;

// One customer of a shop line. It walks the line's path one point per
// completed sale, is served while it stands at the counter, and shows how it
// feels about it with emoji effects.
class Buyer final : public Component {
  DULCORA_COMPONENT(Buyer)
 public:
  // The path point where the seller serves.
  static constexpr std::int32_t kCounter = 4;
  // A buyer still unserved this long after it set off to the counter complains.
  static constexpr double kUnservedDelay = 1.5;

  void Fields(FieldVisitor& f) override;
  void Ops(OpBinder& b) override;
  void OnCreate() override;
  void OnFrame(float dt) override;

  void SetPoints(std::vector<Vec3> points);
  // On to the next point of the path (past the last one: back to the first).
  void NextStep();
  // Serves the buyer if it stands at the counter; "pick" follows after delay.
  void UseAnimation(float delay);
  void UpdateAgentSpeed(float speed);

  ObjectRef _bag;
  // 0 to 2: unserved reactions; 3 to 5: served ones.
  std::vector<Ref<ParticleSystem>> emojiParticle;
  Ref<NavAgent> _agent;
  std::vector<Vec3> _points;
  std::int32_t _currentPosition = 0;
  Ref<Animator> _animator;
  bool _walk = false;
  // Served at least once in this run; never cleared.
  bool _isEmpty = false;

 private:
  Routine PickAnimation(float delay);
  Routine EmojiActivation();
  // One of the three effects from first on, chosen at random.
  void PlayEmoji(int first);
};

}  // namespace dulcora
