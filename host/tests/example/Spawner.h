#pragma once
#include "host/Component.h"

namespace dulcora {

// Example: makes copies of a template object and removes them again.
class Spawner final : public Component {
  DULCORA_COMPONENT(Spawner)
 public:
  void Fields(FieldVisitor& f) override {
    f("prefab", prefab);
    f("spawnPoint", spawnPoint);
    f("spawned", spawned);
    f("last", last);
  }
  void Ops(OpBinder& b) override {
    b("Spawn", &Spawner::Spawn);
    b("DestroyLast", &Spawner::DestroyLast);
  }
  void Spawn();
  void DestroyLast(float delaySeconds);

  ObjectRef prefab;
  Vec3 spawnPoint{};
  int spawned = 0;
  ObjectRef last;
};

}  // namespace dulcora
