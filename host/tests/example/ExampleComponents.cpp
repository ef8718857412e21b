/*
 * Adds the example component types to the registry passed in, so that one registry can hold them
 * beside the host's and the game's types, as the scene fuzzer needs.
 */
#include "host/tests/example/ExampleComponents.h"

#include "host/TypeRegistry.h"
#include "host/tests/example/Blinker.h"
#include "host/tests/example/LifecycleProbe.h"
#include "host/tests/example/Mover.h"
#include "host/tests/example/Spawner.h"
#include "host/tests/example/TapCounter.h"
#include "host/tests/example/TimeProbe.h"

namespace dulcora {

void RegisterExampleComponents(TypeRegistry& r) {
  r.Register<Blinker>();
  r.Register<LifecycleProbe>();
  r.Register<Mover>();
  r.Register<Spawner>();
  r.Register<TapCounter>();
  r.Register<TimeProbe>();
}

}  // namespace dulcora
