/*
 * Remembers only the newest copy, so DestroyLast cannot reach the ones spawned before it.
 */
#include "host/tests/example/Spawner.h"

#include "host/Scene.h"

namespace dulcora {

void Spawner::Spawn() {
  if (!prefab) return;
  last = scene().Instantiate(*prefab, spawnPoint);
  ++spawned;
}

void Spawner::DestroyLast(float delaySeconds) {
  if (last) scene().Destroy(last.get(), delaySeconds);
}

}  // namespace dulcora
