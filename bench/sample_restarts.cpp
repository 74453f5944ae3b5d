// The whole sample through 100 soft restarts with --fast: the time and memory of every run, and
// the late runs' pace against the early runs' (the baseline of the same session). Flat is good.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/RatioReporter.h"
#include "host/test/SampleRestarts.h"
#include "tools/devserver/GameServer.h"
#include "tools/devserver/GateServer.h"

namespace {

constexpr int kRestarts = 100;

const Halvorn::SampleRestarts::Result& Session() {
  static const Halvorn::SampleRestarts::Result result = [] {
    Halvorn::DevServer::GateServer gate;
    Halvorn::DevServer::GameServer game;
    const auto data = std::filesystem::temp_directory_path() / "halvorn-bench-restarts";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    auto r = Halvorn::SampleRestarts::Play(HALVORN_APP,
                                           {"--fast", "--quiet", "--seconds", "600", "--data", data.string(), "--gate",
                                            gate.Url(), "--game-server", game.Address()},
                                           kRestarts, 660);
    std::filesystem::remove_all(data);
    std::printf("exit status %d, %zu runs\n", r.status, r.runs.size());
    for (const auto& run : r.runs)
      std::printf("run %3d: %.3f s wall, %.3f s cpu, %.1f MB resident after it\n", run.number, run.wallSeconds,
                  run.cpuSeconds, run.rssMB);
    return r;
  }();
  return result;
}

// The mean wall time of runs first..last (1-based), as the iteration's time.
void MeanOfRuns(benchmark::State& state, int first, int last) {
  const auto& r = Session();
  if (static_cast<int>(r.runs.size()) < last) {
    state.SkipWithError("the session ended early");
    return;
  }
  double wall = 0, rss = 0;
  for (int i = first; i <= last; ++i) {
    wall += r.runs[i - 1].wallSeconds;
    rss += r.runs[i - 1].rssMB;
  }
  const int n = last - first + 1;
  for (auto _ : state) state.SetIterationTime(wall / n);
  state.counters["resident_MB"] = rss / n;
}

// Runs 2 to 11: the first run also starts the app.
void BM_EarlyRestartRuns(benchmark::State& state) { MeanOfRuns(state, 2, 11); }
void BM_LateRestartRuns(benchmark::State& state) { MeanOfRuns(state, kRestarts - 9, kRestarts); }
BENCHMARK(BM_EarlyRestartRuns)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LateRestartRuns)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("runs 91-100 vs runs 2-11 of one session", "BM_LateRestartRuns/iterations:1/manual_time",
                      "BM_EarlyRestartRuns/iterations:1/manual_time");
  const auto& r = Session();
  if (r.runs.size() > 11)
    std::printf("resident memory: %.1f MB after run 5, %.1f MB after run %d\n", r.runs[4].rssMB,
                r.runs[r.runs.size() - 2].rssMB, r.runs[r.runs.size() - 2].number);
  benchmark::Shutdown();
  return 0;
}
