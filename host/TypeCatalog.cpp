#include "host/TypeCatalog.h"

#include "host/Component.h"
#include "host/Host.h"
#include "host/OpTable.h"
#include "host/TypeRegistry.h"

namespace dulcora {
namespace {

}  // namespace

Json DescribeTypes(const TypeRegistry& types) {
  // Each component sits on an object of a scene that never starts, as some
  // keep class-wide values in the run's context.
  AppContext app(Services{});
  Host host(app);
  Json out = Json::object();
  for (const std::string& name : types.Names()) {
    auto c = types.Make(name);
    host.scene().CreateObject(name, nullptr).AddComponent(c);
    out[name] = {{"fields", FieldsToJson([&](FieldVisitor& f) { c->Fields(f); }, host.scene())},
                 {"ops", OpTable::Names(*c)}};
  }
  return out;
}

}  // namespace dulcora
