// What the pages are told of the scene's places.
#include "app/SceneSnapshot.h"

#include <gtest/gtest.h>

#include "host/Host.h"
#include "host/SceneLoader.h"
#include "host/TypeRegistry.h"
#include "services/LogBuffer.h"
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

TEST(SceneSnapshotTest, PositionsGoOutToATenThousandthAndSmallerMovesAreNotNews) {
  MemoryStore store;
  LogBuffer log;
  Services services;
  services.store = &store;
  services.log = &log;
  AppContext app(services);
  Host host(app);
  GameObject& o = host.scene().CreateObject("Cake", nullptr);
  o.SetLocalPosition({1.23456789f, -0.00004f, 2.5f});
  o.SetLocalScale({0.333333f, 1, 1});
  host.scene().Start();
  SceneSnapshot snapshot;
  const Json first = snapshot.Delta(host);
  ASSERT_FALSE(first.is_null());
  const Json& sent = first["objects"][0];
  EXPECT_EQ(sent["position"].dump(), "[1.2346,0.0,2.5]");
  EXPECT_EQ(sent["scale"].dump(), "[0.333333,1.0,1.0]");  // only places are cut short

  o.SetLocalPosition({1.23461f, -0.00004f, 2.5f});  // the same to a ten-thousandth
  EXPECT_TRUE(snapshot.Delta(host).is_null());
  o.SetLocalPosition({1.2348f, -0.00004f, 2.5f});
  const Json moved = snapshot.Delta(host);
  ASSERT_FALSE(moved.is_null());
  // A root's world placement is its own, so it moves along.
  EXPECT_EQ(moved["objects"][0].dump(),
            R"({"id":)" + std::to_string(o.id()) +
                R"(,"position":[1.2348,0.0,2.5],"world":{"position":[1.2348,0.0,2.5],)"
                R"("scale":[0.333333,1.0,1.0]}})");
}

}  // namespace
}  // namespace dulcora
