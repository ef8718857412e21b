// What the pages are told of the scene, and that a page which follows the
// deltas knows what a page connecting now would be told.
#include "app/SceneSnapshot.h"

#include <gtest/gtest.h>

#include <map>

#include "app/GameComponents.h"
#include "app/GameSession.h"
#include "core/SaveKeys.h"
#include "host/Host.h"
#include "host/SceneLoader.h"
#include "host/Text.h"
#include "host/TypeRegistry.h"
#include "services/LogBuffer.h"
#include "services/MemoryStore.h"

namespace dulcora {
namespace {

// A page's picture of the scene: the objects by id, each change merged into
// them, and the world placement worked out from the tree as the client does.
class Page {
 public:
  explicit Page(const std::string& scene) {
    const Json m = Json::parse(scene);
    EXPECT_EQ(m["type"], "scene");
    for (const Json& o : m["objects"]) objects_[o["id"].get<std::uint64_t>()] = o;
  }
  void Apply(const std::string& delta) {
    if (delta.empty()) return;
    const Json m = Json::parse(delta);
    ASSERT_EQ(m["type"], "delta");
    for (const Json& id : m.value("removed", Json::array()))
      objects_.erase(id.get<std::uint64_t>());
    for (const Json& change : m.value("objects", Json::array())) {
      const auto id = change["id"].get<std::uint64_t>();
      const bool known = objects_.count(id) != 0;
      ASSERT_TRUE(known || change.contains("components")) << "a change to an unknown " << change;
      for (const auto& [key, value] : change.items()) objects_[id][key] = value;
    }
  }
  // Position and scale, as the client works them out.
  std::pair<Vec3, Vec3> World(std::uint64_t id) const {
    const Json& o = objects_.at(id);
    const Vec3 p = Of(o["position"]), s = Of(o["scale"]);
    if (o["parent"].is_null()) return {p, s};
    const auto [pp, ps] = World(o["parent"].get<std::uint64_t>());
    return {pp + ps.Scaled(p), ps.Scaled(s)};
  }
  const std::map<std::uint64_t, Json>& objects() const { return objects_; }

 private:
  static Vec3 Of(const Json& v) {
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
  }
  std::map<std::uint64_t, Json> objects_;
};

void ExpectNear(Vec3 a, Vec3 b, float within, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, within) << what;
  EXPECT_NEAR(a.y, b.y, within) << what;
  EXPECT_NEAR(a.z, b.z, within) << what;
}

struct SmallScene : ::testing::Test {
  SmallScene() : app(services), host(app) {
    RegisterHostComponents(types);
    services.store = &store;
    services.log = &log;
  }
  void Load(const char* text) {
    SceneLoader loader(types);
    const auto errors = loader.LoadText(text, "test.json", host.scene());
    ASSERT_TRUE(errors.empty()) << errors.front();
    host.scene().Start();
  }
  GameObject& At(const char* path) { return *host.scene().FindPath(path); }

  TypeRegistry types;
  MemoryStore store;
  LogBuffer log;
  Services services;
  AppContext app;
  Host host;
  SceneSnapshot snapshot;
};

// The client places children from the tree it has, so a parent's move is sent
// once, for the parent, and the children land where the engine puts them.
TEST_F(SmallScene, AParentsMoveIsSentOnceAndItsChildrenAreDrawnWhereTheEngineHasThem) {
  Load(R"({"objects": [
    {"name": "Truck", "position": [1, 0, 0], "scale": [2, 2, 2],
     "children": [{"name": "Level", "position": [1, 0.5, 0], "scale": [0.5, 1, 1],
                   "children": [{"name": "Mark", "position": [0, 1, 0]}]}]},
    {"name": "Other", "position": [0, 0, 3]}]})");
  snapshot.Delta(host);
  Page page(snapshot.Full(host));
  const GameObject& mark = At("/Truck/Level/Mark");
  const Json& sent = page.objects().at(At("/Truck/Level").id());
  EXPECT_EQ(sent["position"], Json::array({1, 0.5, 0}));
  EXPECT_FALSE(sent.contains("world"));  // the page works it out
  ExpectNear(page.World(mark.id()).first, {3, 3, 0}, 1e-6f, "Mark before");

  At("/Truck").SetLocalPosition({5, 0, 0});
  At("/Truck").SetLocalScale({1, 1, 1});
  const std::string delta = snapshot.Delta(host);
  EXPECT_EQ(delta, R"({"type":"delta","frame":0,"objects":[{"id":)" +
                       std::to_string(At("/Truck").id()) +
                       R"(,"position":[5,0,0],"scale":[1,1,1]}]})");
  page.Apply(delta);
  for (const char* path : {"/Truck", "/Truck/Level", "/Truck/Level/Mark", "/Other"}) {
    const GameObject& o = At(path);
    ExpectNear(page.World(o.id()).first, o.position(), 1e-6f, path);
    ExpectNear(page.World(o.id()).second, o.lossyScale(), 1e-6f, path);
  }
  EXPECT_TRUE(snapshot.Delta(host).empty());  // nothing moved since
}

TEST_F(SmallScene, PositionsGoOutToATenThousandthAndSmallerMovesAreNotNews) {
  GameObject& o = host.scene().CreateObject("Cake", nullptr);
  o.SetLocalPosition({1.23456789f, -0.00004f, 2.5f});
  o.SetLocalScale({0.333333f, 1, 1});
  host.scene().Start();
  const Json first = Json::parse(snapshot.Delta(host));
  const Json& sent = first["objects"][0];
  EXPECT_EQ(sent["position"].dump(), "[1.2346,0,2.5]");  // and no -0
  EXPECT_EQ(sent["scale"].dump(), "[0.333333,1,1]");     // only places are cut short

  o.SetLocalPosition({1.23461f, -0.00004f, 2.5f});  // the same to a ten-thousandth
  EXPECT_TRUE(snapshot.Delta(host).empty());
  o.SetLocalPosition({1.2348f, -0.00004f, 2.5f});
  EXPECT_EQ(snapshot.Delta(host), R"({"type":"delta","frame":0,"objects":[{"id":)" +
                                      std::to_string(o.id()) + R"(,"position":[1.2348,0,2.5]}]})");
}

// What is undone before the frame's delta is not news, and what a page never
// heard of is not removed from it.
TEST_F(SmallScene, ChangesUndoneAndObjectsGoneWithinAFrameAreNotSent) {
  Load(R"({"objects": [{"name": "Sign", "position": [1, 2, 3],
    "components": [{"type": "Text", "fields": {"text": "Sell"}}]}]})");
  snapshot.Delta(host);
  GameObject& sign = At("/Sign");
  Text& text = *sign.GetComponent<Text>();

  sign.SetLocalPosition({4, 2, 3});
  sign.SetLocalPosition({1, 2, 3});
  text.SetText("Sold");
  text.SetText("Sell");
  sign.SetActive(false);
  sign.SetActive(true);
  GameObject& flash = host.scene().CreateObject("Flash", &sign);
  host.scene().Destroy(&flash, 0);
  EXPECT_EQ(snapshot.Delta(host), "");

  // A component's change sends the components whole; the transform stays out.
  text.SetText("Sold");
  const Json delta = Json::parse(snapshot.Delta(host));
  ASSERT_EQ(delta["objects"].size(), 1u) << delta;
  const Json& change = delta["objects"][0];
  EXPECT_EQ(change.size(), 2u) << change;
  EXPECT_EQ(change["components"][0]["fields"]["text"], "Sold");
}

// A late game followed frame by frame for a while: every object a page
// connecting now would get is what the page that followed the deltas has, and
// every object, moving or riding on a mover, is drawn where the engine has it.
TEST(SceneSnapshotGame, APageFollowingALateGameKnowsWhatANewPageIsTold) {
  TypeRegistry types;
  RegisterHostComponents(types);
  RegisterGameComponents(types);
  SessionOptions o;
  o.scenePath = DULCORA_SOURCE_DIR "/scene/dulcora.json";
  o.clockStart = DateTime::FromCivil(2026, 12, 23, 10, 0, 0);
  std::string error;
  auto s = GameSession::Create(o, types, error);
  ASSERT_NE(s, nullptr) << error;
  Store& store = s->store();
  store.SetInt(SaveKeys::TutorialDone(), 1);
  store.SetInt(SaveKeys::Tutorial(), 1);
  store.SetInt(SaveKeys::Level(), 20);
  for (int i = 0; i < 2; ++i) {
    store.SetInt(SaveKeys::OpenedFactoryLine(i), 1);
    store.SetInt(SaveKeys::LineAutomaticCreator(i), 1);
    store.SetInt(SaveKeys::LineAutomatic(i), 1);
    store.SetInt(SaveKeys::CarAutomatic(i), 1);
  }
  store.SetInt(SaveKeys::SellingManager(0), 1);
  ASSERT_TRUE(s->Start().empty());
  SceneSnapshot snapshot;
  snapshot.Delta(s->host());
  Page page(snapshot.Full(s->host()));
  int moved = 0;
  for (int frame = 0; frame < 900; ++frame) {
    s->Frame();
    const std::string delta = snapshot.Delta(s->host());
    moved += delta.find("\"position\"") != std::string::npos;
    page.Apply(delta);
  }
  EXPECT_GT(moved, 600);  // products and trucks were on the move

  // Read afresh from the engine, not from what the snapshot kept.
  SceneSnapshot fresh;
  fresh.Delta(s->host());
  const Page now(fresh.Full(s->host()));
  ASSERT_EQ(page.objects().size(), now.objects().size());
  for (const auto& [id, sent] : now.objects()) {
    ASSERT_TRUE(page.objects().count(id)) << sent["name"];
    EXPECT_EQ(page.objects().at(id), sent);
  }
  s->scene().ForEachObject([&](GameObject& object) {
    if (object.destroyed()) return true;
    const auto [position, scale] = page.World(object.id());
    const std::string path = s->scene().PathOf(object);
    // Each level rounds its local position to a ten-thousandth.
    ExpectNear(position, object.position(), 4e-4f, path);
    ExpectNear(scale, object.lossyScale(), 1e-5f, path);
    return true;
  });
}

}  // namespace
}  // namespace dulcora
