// The game scene as the benchmarks play it: a fresh start, or late in a game
// (every line bought and managed, the shop expanded, products on every belt).
#pragma once
#include <ctime>
#include <memory>

#include "app/GameComponents.h"
#include "core/SaveKeys.h"
#include "app/GameSession.h"
#include "host/TypeRegistry.h"

namespace dulcora::bench {

// This thread's processor time in seconds: what a loaded machine does not
// stretch, unlike the wall clock.
inline double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct GameScene {
  TypeRegistry types;
  std::unique_ptr<GameSession> session;
};

inline std::unique_ptr<GameScene> StartGameScene(bool late) {
  auto g = std::make_unique<GameScene>();
  RegisterHostComponents(g->types);
  RegisterGameComponents(g->types);
  SessionOptions o;
  o.scenePath = DULCORA_SOURCE_DIR "/scene/dulcora.json";
  o.clockStart = DateTime::FromCivil(2026, 12, 23, 10, 0, 0);
  std::string error;
  auto s = GameSession::Create(o, g->types, error);
  if (!s) return nullptr;
  Store& store = s->store();
  store.SetInt(SaveKeys::TutorialDone(), 1);
  store.SetInt(SaveKeys::Tutorial(), 1);
  if (late) {
    store.SetInt(SaveKeys::Level(), 20);
    for (int i = 0; i < 5; ++i) {
      store.SetInt(SaveKeys::OpenedFactoryLine(i), 1);
      store.SetInt(SaveKeys::LineAutomaticCreator(i), 1);
      store.SetInt(SaveKeys::LineAutomatic(i), 1);
      store.SetInt(SaveKeys::CarAutomatic(i), 1);
    }
    for (int j = 0; j < 4; ++j) {
      store.SetInt(SaveKeys::ShopLinePreferens(j), 1);
      store.SetInt(SaveKeys::SellingManager(j), 1);
    }
    store.SetInt(SaveKeys::ExpandShopLevel(), 3);
  }
  if (!s->Start().empty()) return nullptr;
  // Fill the belts.
  for (int i = 0; i < 600; ++i) s->Frame();
  g->session = std::move(s);
  return g;
}

}  // namespace dulcora::bench
