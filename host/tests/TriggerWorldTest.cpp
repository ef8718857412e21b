// The trigger world against the plain all-pairs search it replaces: on a
// crowded scene of mixed volumes that move, hide and change between steps,
// both must report the same new pairs in the same order.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>

#include "host/Collider.h"
#include "host/Host.h"
#include "services/LogBuffer.h"
#include "services/MemoryStore.h"
#include "host/TriggerWorld.h"

namespace dulcora {
namespace {

using Key = std::pair<std::uint64_t, std::uint64_t>;

// Every pair of live colliders in tree order, each tested exactly.
class AllPairs {
 public:
  std::vector<Key> Step(const Scene& scene) {
    std::vector<Collider*> colliders;
    scene.ForEachObject([&](GameObject& o) {
      if (!o.activeInHierarchy()) return true;
      for (const auto& c : o.components())
        if (auto* col = dynamic_cast<Collider*>(c.get()); col && col->live())
          colliders.push_back(col);
      return true;
    });
    std::set<Key> now;
    std::vector<Key> entered;
    for (std::size_t i = 0; i < colliders.size(); ++i)
      for (std::size_t j = i + 1; j < colliders.size(); ++j) {
        Collider* a = colliders[i];
        Collider* b = colliders[j];
        if (&a->gameObject() == &b->gameObject()) continue;
        if (!a->isTrigger && !b->isTrigger) continue;
        if (!a->Overlaps(*b)) continue;
        const Key key = std::minmax(a->serial(), b->serial());
        now.insert(key);
        if (!overlapping_.contains(key)) entered.emplace_back(a->serial(), b->serial());
      }
    overlapping_ = std::move(now);
    return entered;
  }

 private:
  std::set<Key> overlapping_;
};

struct World {
  MemoryStore store;
  LogBuffer log;
  AppContext app{[this] {
    Services s;
    s.store = &store;
    s.log = &log;
    return s;
  }()};
  Host host{app};
};

TEST(TriggerWorldTest, ReportsTheSamePairsInTheSameOrderAsTestingAllPairs) {
  World w;
  Scene& scene = w.host.scene();
  std::mt19937 random(7);
  auto uniform = [&](float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random);
  };
  auto chance = [&](double p) { return std::bernoulli_distribution(p)(random); };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();

  // Roots and children (scaled parents move their children); some objects
  // carry two volumes, some volumes are solid, a few are odd (negative
  // sizes, a zero radius, NaN or infinite places and sizes).
  std::vector<GameObject*> objects;
  for (int i = 0; i < 150; ++i) {
    GameObject* parent = i > 20 && chance(0.4) ? objects[random() % objects.size()] : nullptr;
    GameObject& o = scene.CreateObject("O" + std::to_string(i), parent);
    o.SetLocalPosition({uniform(-6, 6), uniform(-2, 2), uniform(-6, 6)});
    if (chance(0.2)) o.SetLocalScale({uniform(0.5f, 2), uniform(0.5f, 2), uniform(0.5f, 2)});
    objects.push_back(&o);
    const int volumes = chance(0.15) ? 2 : 1;
    for (int v = 0; v < volumes; ++v) {
      Collider& c = o.AddComponent<Collider>();
      c.shape = chance(0.5) ? "box" : "sphere";
      c.radius = uniform(0.05f, 1.2f);
      c.size = {uniform(0.1f, 2.5f), uniform(0.1f, 2.5f), uniform(0.1f, 2.5f)};
      c.center = {uniform(-0.3f, 0.3f), 0, uniform(-0.3f, 0.3f)};
      c.isTrigger = !chance(0.3);
    }
  }
  auto& odd = objects[5]->components();
  static_cast<Collider&>(*odd[0]).size = {-1.5f, 2, -0.5f};
  static_cast<Collider&>(*objects[6]->components()[0]).radius = -0.8f;
  static_cast<Collider&>(*objects[7]->components()[0]).radius = 0;
  objects[8]->SetLocalPosition({nan, 0, 0});
  objects[9]->SetLocalPosition({0, inf, 0});
  static_cast<Collider&>(*objects[10]->components()[0]).size = {inf, 1, 1};
  scene.Start();

  TriggerWorld world;
  AllPairs reference;
  std::size_t pairs = 0;
  for (int step = 0; step < 40; ++step) {
    std::vector<Key> got;
    for (const auto& e : world.Step(scene.Colliders())) got.emplace_back(e.a->serial(), e.b->serial());
    const std::vector<Key> expected = reference.Step(scene);
    ASSERT_EQ(got, expected) << "step " << step;
    pairs += expected.size();
    // Between steps: things move, some hide or come back, some volumes are
    // switched off or on.
    for (GameObject* o : objects) {
      if (o == objects[8] || o == objects[9]) continue;
      if (chance(0.5)) {
        const Vec3 p = o->localPosition();
        o->SetLocalPosition(p + Vec3{uniform(-0.6f, 0.6f), uniform(-0.2f, 0.2f), uniform(-0.6f, 0.6f)});
      }
      if (chance(0.03)) o->SetActive(!o->activeSelf());
      if (chance(0.03)) o->components()[0]->SetEnabled(!o->components()[0]->enabled());
    }
  }
  EXPECT_GT(pairs, 100u);  // the scene is crowded enough to mean something
}

// The sweep starts from the last step's order: here every volume jumps
// across the scene between steps (and the list keeps its length while its
// members change), so that start is as wrong as it gets.
TEST(TriggerWorldTest, PairsStayRightWhenEveryVolumeJumpsBetweenSteps) {
  World w;
  Scene& scene = w.host.scene();
  std::mt19937 random(11);
  auto uniform = [&](float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random);
  };
  std::vector<GameObject*> objects;
  for (int i = 0; i < 200; ++i) {
    GameObject& o = scene.CreateObject("J" + std::to_string(i), nullptr);
    o.SetLocalPosition({uniform(-8, 8), 0, uniform(-1, 1)});
    o.AddComponent<Collider>().radius = uniform(0.2f, 0.8f);
    objects.push_back(&o);
  }
  scene.Start();
  TriggerWorld world;
  AllPairs reference;
  for (int step = 0; step < 12; ++step) {
    std::vector<Key> got;
    for (const auto& e : world.Step(scene.Colliders())) got.emplace_back(e.a->serial(), e.b->serial());
    ASSERT_EQ(got, reference.Step(scene)) << "step " << step;
    for (GameObject* o : objects) o->SetLocalPosition({uniform(-8, 8), 0, uniform(-1, 1)});
    // One volume off, another on: the same count, other members.
    objects[step]->SetActive(false);
    if (step > 0) objects[step - 1]->SetActive(true);
  }
}

}  // namespace
}  // namespace dulcora
