// The game scene loads with every type known, every field set by name and
// every control bound to an operation that exists; every component type can
// describe itself.
#include <gtest/gtest.h>

#include "app/GameComponents.h"
#include "host/Host.h"
#include "host/SceneLoader.h"
#include "host/TypeCatalog.h"
#include "host/TypeRegistry.h"
#include "services/MemoryStore.h"

namespace dulcora {
namespace {

TEST(GameSceneTest, LoadsWithoutErrors) {
  TypeRegistry types;
  RegisterHostComponents(types);
  RegisterGameComponents(types);
  MemoryStore store;
  Services s;
  s.store = &store;
  AppContext app(s);
  Host host(app);
  SceneLoader loader(types);
  const auto errors = loader.LoadFile(DULCORA_SOURCE_DIR "/scene/dulcora.json", host.scene());
  EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
  EXPECT_FALSE(host.scene().roots().empty());
}

TEST(GameSceneTest, EveryComponentTypeDescribesItsFieldsAndOperations) {
  TypeRegistry types;
  RegisterHostComponents(types);
  RegisterGameComponents(types);
  const Json all = DescribeTypes(types);
  EXPECT_EQ(all.size(), types.Names().size());
  EXPECT_TRUE(all["ItemsCreator"]["fields"].contains("_cakeSpeed"));
  EXPECT_EQ(all["ItemsCreator"]["fields"]["_cakeSpeed"], static_cast<double>(0.005f));
}

}  // namespace
}  // namespace dulcora
