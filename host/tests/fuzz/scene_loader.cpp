// The scene loader on any bytes: every file is loaded or refused with
// errors, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/GameComponents.h"
#include "host/AppContext.h"
#include "host/Host.h"
#include "services/MemoryStore.h"
#include "host/SceneLoader.h"
#include "host/TypeRegistry.h"
#include "host/tests/example/ExampleComponents.h"

namespace {

// Built on the first call and never freed, so all inputs share one registry and the types are
// registered once.
const dulcora::TypeRegistry& Types() {
  static const dulcora::TypeRegistry* types = [] {
    auto* t = new dulcora::TypeRegistry();
    dulcora::RegisterHostComponents(*t);
    dulcora::RegisterExampleComponents(*t);
    dulcora::RegisterGameComponents(*t);
    return t;
  }();
  return *types;
}

}  // namespace

// Each input gets its own store and host, so no scene state carries over to the next. The store is
// declared first and therefore destroyed last, after the host that may use it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dulcora::MemoryStore store;
  dulcora::Services services;
  services.store = &store;
  dulcora::AppContext app(services);
  dulcora::Host host(app);
  dulcora::SceneLoader loader(Types());
  // The length goes along because the input bytes have no terminating zero.
  loader.LoadText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json",
                  host.scene());
  return 0;
}
