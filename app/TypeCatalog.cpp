#include "app/TypeCatalog.h"

#include "host/Component.h"
#include "host/OpTable.h"
#include "host/TypeRegistry.h"

namespace dulcora {
namespace {

// Fresh components refer to nothing yet, so no path ever needs resolving.
class NoObjects final : public FieldIo {
 public:
  std::string PathOf(const GameObject&) const override { return {}; }
  GameObject* Resolve(std::string_view) const override { return nullptr; }
};

}  // namespace

Json DescribeTypes(const TypeRegistry& types) {
  Json out = Json::object();
  const NoObjects io;
  for (const std::string& name : types.Names()) {
    auto c = types.Make(name);
    out[name] = {{"fields", FieldsToJson([&](FieldVisitor& f) { c->Fields(f); }, io)},
                 {"ops", OpTable::Names(*c)}};
  }
  return out;
}

}  // namespace dulcora
