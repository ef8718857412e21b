// The whole game scene: one frame at a fresh start and late in a game, and a
// long headless run late in a game. Items per second here are game seconds
// simulated per wall-clock second.
#include <benchmark/benchmark.h>

#include "bench/GameSceneSetup.h"

namespace dulcora {
namespace {

void Run(benchmark::State& state, bool late) {
  auto g = bench::StartGameScene(late);
  if (!g) {
    state.SkipWithError("the game scene did not start");
    return;
  }
  for (auto _ : state) g->session->Frame();
  state.SetItemsProcessed(state.iterations() / 60);
}

void BM_GameSceneFrameFresh(benchmark::State& state) { Run(state, false); }
void BM_GameSceneFrameLate(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_GameSceneFrameFresh);
BENCHMARK(BM_GameSceneFrameLate);

// What `dulcora script` does on a long `advance` late in a game: game-hours
// of frames back to back. The counters are game seconds per wall second and
// per second of this thread's processor time (which a loaded machine does
// not stretch).
void BM_HeadlessLateHours(benchmark::State& state) {
  auto g = bench::StartGameScene(true);
  if (!g) {
    state.SkipWithError("the game scene did not start");
    return;
  }
  const long frames = state.range(0) * 3600L * 60L;
  double cpu = 0;
  for (auto _ : state) {
    const double c0 = bench::ThreadCpuSeconds();
    for (long i = 0; i < frames; ++i) g->session->Frame();
    cpu += bench::ThreadCpuSeconds() - c0;
  }
  const double gameSeconds =
      static_cast<double>(state.iterations()) * static_cast<double>(frames) / 60.0;
  state.counters["game_s_per_wall_s"] =
      benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
  state.counters["game_s_per_cpu_s"] = cpu > 0 ? gameSeconds / cpu : 0.0;
}
BENCHMARK(BM_HeadlessLateHours)->Arg(10)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace dulcora
