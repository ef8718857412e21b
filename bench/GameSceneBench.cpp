// The whole game scene: one frame at a fresh start and late in a game (every
// line bought and managed, products on every belt). Items per second here are
// game seconds simulated per wall-clock second.
#include <benchmark/benchmark.h>

#include "app/GameComponents.h"
#include "core/SaveKeys.h"
#include "app/GameSession.h"
#include "host/TypeRegistry.h"

namespace dulcora {
namespace {

std::unique_ptr<GameSession> Session(const TypeRegistry& types, bool late) {
  SessionOptions o;
  o.scenePath = DULCORA_SOURCE_DIR "/scene/dulcora.json";
  o.clockStart = DateTime::FromCivil(2026, 12, 23, 10, 0, 0);
  std::string error;
  auto s = GameSession::Create(o, types, error);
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
  return s;
}

void Run(benchmark::State& state, bool late) {
  TypeRegistry types;
  RegisterHostComponents(types);
  RegisterGameComponents(types);
  auto s = Session(types, late);
  if (!s) {
    state.SkipWithError("the game scene did not start");
    return;
  }
  for (auto _ : state) s->Frame();
  state.SetItemsProcessed(state.iterations() / 60);
}

void BM_GameSceneFrameFresh(benchmark::State& state) { Run(state, false); }
void BM_GameSceneFrameLate(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_GameSceneFrameFresh);
BENCHMARK(BM_GameSceneFrameLate);

}  // namespace
}  // namespace dulcora
