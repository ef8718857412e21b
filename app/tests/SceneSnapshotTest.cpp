// What the pages are told of the scene's places.
#include <gtest/gtest.h>

#include "app/SceneSnapshot.h"
#include "host/Host.h"
#include "services/LogBuffer.h"
#include "services/MemoryStore.h"

namespace dulcora {
namespace {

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
  EXPECT_EQ(moved["objects"][0].dump(), R"({"id":)" + std::to_string(o.id()) +
                                            R"(,"position":[1.2348,0.0,2.5]})");
}

}  // namespace
}  // namespace dulcora
