// What one connected page costs the game server late in a game: the delta
// made and written out once a frame, and the first message a page gets.
// Counters: bytes a page receives per second at 60 frames per second, the
// share of a core spent on deltas for it, and the first message's size.
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/SceneSnapshot.h"
#include "bench/GameSceneSetup.h"

namespace dulcora {
namespace {

std::string Text(const Json& j) {
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void BM_SceneDeltaLate(benchmark::State& state) {
  auto g = bench::StartGameScene(true);
  if (!g) {
    state.SkipWithError("the game scene did not start");
    return;
  }
  GameSession& s = *g->session;
  SceneSnapshot snapshot;
  snapshot.Delta(s.host());
  const std::string first = Text(snapshot.Full(s.host()));
  double bytes = 0;
  double spent = 0;
  for (auto _ : state) {
    s.Frame();
    const auto t0 = std::chrono::steady_clock::now();
    const Json delta = snapshot.Delta(s.host());
    std::string text = delta.is_null() ? std::string() : Text(delta);
    benchmark::DoNotOptimize(text);
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
    state.SetIterationTime(d.count());
    spent += d.count();
    bytes += static_cast<double>(text.size());
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["page_bytes_per_s"] = bytes / frames * 60.0;
  state.counters["core_percent"] = spent / frames * 60.0 * 100.0;
  state.counters["first_message_bytes"] = static_cast<double>(first.size());
}
BENCHMARK(BM_SceneDeltaLate)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace dulcora
