/*
 * Registers the example component types under their own names; call it before loading a scene that
 * names one, since Make returns null for an unregistered name.
 */
#include "host/example/ExampleComponents.h"

#include "host/TypeRegistry.h"
#include "host/example/Blinker.h"
#include "host/example/LifecycleProbe.h"
#include "host/example/Mover.h"
#include "host/example/Spawner.h"
#include "host/example/TapCounter.h"
#include "host/example/TimeProbe.h"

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
