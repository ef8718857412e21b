#include "app/SceneSnapshot.h"

#include <gtest/gtest.h>

#include "host/Host.h"
#include "host/SceneLoader.h"
#include "host/TypeRegistry.h"
#include "services/MemoryStore.h"

namespace dulcora {
namespace {

// The client draws from the world placement the engine works out, so a child
// whose parent moved is sent again, though nothing of its own changed.
TEST(SceneSnapshotTest, AChildMovedByItsParentIsSentWithItsNewWorldPlacement) {
  TypeRegistry types;
  RegisterHostComponents(types);
  MemoryStore store;
  Services services;
  services.store = &store;
  AppContext app(services);
  Host host(app);
  SceneLoader loader(types);
  const auto errors = loader.LoadText(R"({"objects": [
    {"name": "Parent", "position": [1, 0, 0], "scale": [2, 2, 2],
     "children": [{"name": "Child", "position": [1, 0.5, 0]}]},
    {"name": "Other", "position": [0, 0, 3]}]})",
                                      "test.json", host.scene());
  ASSERT_TRUE(errors.empty()) << errors.front();
  host.scene().Start();
  SceneSnapshot snapshot;
  snapshot.Delta(host);
  const GameObject& child = *host.scene().FindPath("/Parent/Child");
  const Json full = snapshot.Full(host);
  const Json& sent = full["objects"][1];
  ASSERT_EQ(sent["id"], child.id());
  EXPECT_EQ(sent["position"], Json::array({1, 0.5, 0}));
  EXPECT_EQ(sent["world"], (Json{{"position", {3, 1, 0}}, {"scale", {2, 2, 2}}}));

  host.scene().FindPath("/Parent")->SetLocalPosition({5, 0, 0});
  const Json delta = snapshot.Delta(host);
  ASSERT_EQ(delta["objects"].size(), 2u) << delta.dump();
  EXPECT_EQ(delta["objects"][1],
            (Json{{"id", child.id()}, {"world", {{"position", {7, 1, 0}}, {"scale", {2, 2, 2}}}}}));
  EXPECT_TRUE(snapshot.Delta(host).is_null());  // nothing moved since
}

}  // namespace
}  // namespace dulcora
