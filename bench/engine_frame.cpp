// One frame of the engine's frame driver over 1000 live components against the bare baseline of
// the same work: a loop making the same three virtual calls (Update, LateUpdate, OnGUI) on 1000
// plain objects. The difference is the driver's bookkeeping (snapshots, liveness checks, the
// exception guard, time and input). Prints our time over the baseline's.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/RatioReporter.h"
#include "platform/engine/Component.h"
#include "platform/engine/FrameDriver.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace {

constexpr int kComponents = 1000;
int64_t g_counter = 0;

class Spinner : public Engine::Component {
 protected:
  void Update() override { ++g_counter; }
};

void BM_FrameDriver_Step(benchmark::State& state) {
  Engine::FrameDriver::Reset();
  Engine::Time::fixedDeltaTime = 0.f;  // no physics steps: the same three calls as the baseline
  Engine::FrameDriver driver;
  for (int i = 0; i < kComponents; ++i) Engine::GameObject::Create("spinner")->AddComponent<Spinner>();
  driver.Step(0.001);  // Start for all
  for (auto _ : state) driver.Step(0.001);
  benchmark::DoNotOptimize(g_counter);
  state.SetItemsProcessed(state.iterations() * kComponents);
  Engine::FrameDriver::Reset();
}

struct PlainBase {
  virtual ~PlainBase() = default;
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnGUI() {}
};
struct PlainSpinner : PlainBase {
  void Update() override { ++g_counter; }
};

void BM_VirtualCalls(benchmark::State& state) {
  std::vector<std::unique_ptr<PlainBase>> objects;
  for (int i = 0; i < kComponents; ++i) objects.push_back(std::make_unique<PlainSpinner>());
  // Each pointer goes through DoNotOptimize so the calls stay virtual, as the driver's are.
  auto each = [&](void (PlainBase::*step)()) {
    for (auto& o : objects) {
      PlainBase* p = o.get();
      benchmark::DoNotOptimize(p);
      (p->*step)();
    }
  };
  for (auto _ : state) {
    each(&PlainBase::Update);
    each(&PlainBase::LateUpdate);
    each(&PlainBase::OnGUI);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(g_counter);
  state.SetItemsProcessed(state.iterations() * kComponents);
}

BENCHMARK(BM_FrameDriver_Step);
BENCHMARK(BM_VirtualCalls);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("frame of 1000 components vs bare virtual calls", "BM_FrameDriver_Step", "BM_VirtualCalls");
  benchmark::Shutdown();
  return 0;
}
