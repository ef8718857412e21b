// The game scene loads with every type known, every field set by name and
// every control bound to an operation that exists; every component type can
// describe itself.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/GameComponents.h"
#include "host/GameObject.h"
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

// The upgrade windows share one place on the screen and are drawn in tree
// order: the seller's two, which the tutorial opens, come after every other
// one a player may have left open on the way (the machine's, the truck's).
TEST(GameSceneTest, TheTutorialsWindowsAreDrawnAboveTheOthersInTheirPlace) {
  TypeRegistry types;
  RegisterHostComponents(types);
  RegisterGameComponents(types);
  MemoryStore store;
  Services s;
  s.store = &store;
  AppContext app(s);
  Host host(app);
  SceneLoader loader(types);
  ASSERT_TRUE(loader.LoadFile(DULCORA_SOURCE_DIR "/scene/dulcora.json", host.scene()).empty());
  GameObject* windows = nullptr;
  for (const auto& root : host.scene().roots())
    if (root->name() == "Ui") windows = root->Child("Windows");
  ASSERT_NE(windows, nullptr);
  std::vector<std::string> order;
  for (const auto& w : windows->children()) order.push_back(w->name());
  const auto at = [&](const std::string& name) {
    return std::find(order.begin(), order.end(), name) - order.begin();
  };
  for (const char* tutorial : {"Seller", "ShopManager"})
    for (const char* other : {"Factory", "Truck", "MainStorage", "HireFactory"})
      EXPECT_LT(at(other), at(tutorial)) << other << " is drawn over " << tutorial;
}

}  // namespace
}  // namespace dulcora
