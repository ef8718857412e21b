// Engine dispatch costs: a frame with its physics steps over many components,
// and a routine's wait and resume.
#include <benchmark/benchmark.h>

#include "host/Host.h"
#include "services/LogBuffer.h"
#include "services/MemoryStore.h"

namespace dulcora {
namespace {

class Ticker final : public Component {
  DULCORA_COMPONENT(Ticker)
 public:
  void OnFrame(float dt) override { t += dt; }
  void OnPhysicsStep(float dt) override { p += dt; }
  float t = 0, p = 0;
};

class Sleeper final : public Component {
  DULCORA_COMPONENT(Sleeper)
 public:
  void OnSceneStart() override { StartRoutine(Loop()); }
  Routine Loop() {
    for (;;) {
      co_await Wait(0.0);
      ++wakes;
    }
  }
  long wakes = 0;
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

// One frame at 60 fps with 50 Hz physics: 5 physics steps every 6 frames.
void BM_FrameDispatch(benchmark::State& state) {
  World w;
  for (int i = 0; i < state.range(0); ++i)
    w.host.scene().CreateObject("T" + std::to_string(i), nullptr).AddComponent<Ticker>();
  w.host.scene().Start();
  for (auto _ : state) w.host.Step();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameDispatch)->Arg(1000)->Arg(10000);

// A routine that waits and is resumed once per frame.
void BM_RoutineWaitResume(benchmark::State& state) {
  World w;
  for (int i = 0; i < state.range(0); ++i)
    w.host.scene().CreateObject("S" + std::to_string(i), nullptr).AddComponent<Sleeper>();
  w.host.scene().Start();
  for (auto _ : state) w.host.routines().Resume(w.host.time() + 1.0, w.host.frameCount() + 1);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RoutineWaitResume)->Arg(1)->Arg(1000);

}  // namespace
}  // namespace dulcora
