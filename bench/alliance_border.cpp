// The border pass of the alliance territory: N alliances with one fort each (12 x 12 tiles),
// spread over the world map, for N = 500, 1,000 and 2,000. MakeAllianceBorders against a plain
// pass over the same tiles that checks the same four neighbours of each and appends the same
// lines, without grouping them by alliance. Prints our time over the baseline's per N; a pass
// in linear time keeps the ratio flat as N grows.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "city/masks/AllianceTextureGenerate.h"
#include "platform/engine/GameObject.h"

namespace {

using Halvorn::City::AllianceTextureGenerate;
using Halvorn::City::Line;

constexpr int64_t kStride = AllianceTextureGenerate::kKeyStride;

struct Territory {
  Engine::Ref<Engine::GameObject> map = Engine::GameObject::Create("WorldMap");
  Engine::Ref<AllianceTextureGenerate> gen = map->AddComponent<AllianceTextureGenerate>();
  explicit Territory(int alliances) {
    // Forts on distinct cells of a 100 x 100 grid of blocks, in random order.
    std::vector<int> cells(100 * 100);
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<int>(i);
    std::shuffle(cells.begin(), cells.end(), std::mt19937(11));
    for (int a = 0; a < alliances; ++a) {
      const std::string id = "alliance" + std::to_string(a);
      gen->all_alliance[id] = 1;
      const int64_t x0 = (cells[a] / 100) * 12, y0 = (cells[a] % 100) * 12;
      for (int64_t x = x0; x < x0 + 12; ++x)
        for (int64_t y = y0; y < y0 + 12; ++y) gen->domain_cache[x * kStride + y] = id;
    }
  }
};

Territory& TheTerritory(int alliances) {
  static std::map<int, Territory> made;
  return made.try_emplace(alliances, alliances).first->second;
}

// The plain pass: every tile once, its four neighbours, a line for each foreign one.
void PlainPass(const AllianceTextureGenerate& gen, std::vector<Line>& lines) {
  lines.clear();
  for (const auto& [a, owner] : gen.domain_cache) {
    const int64_t neighbours[] = {a - kStride, a + kStride, a - 1, a + 1};
    for (int32_t dir = 1; dir <= 4; ++dir) {
      const std::string* other = gen.domain_cache.Find(neighbours[dir - 1]);
      if (!other || *other != owner) lines.push_back({dir, a, owner});
    }
  }
}

void BM_BorderPass(benchmark::State& state) {
  Territory& t = TheTerritory(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    t.gen->MakeAllianceBorders();
    benchmark::DoNotOptimize(t.gen->line_cache.data());
  }
  state.counters["lines"] = static_cast<double>(t.gen->line_cache.size());
}

void BM_Baseline_PlainPass(benchmark::State& state) {
  Territory& t = TheTerritory(static_cast<int>(state.range(0)));
  std::vector<Line> lines;
  for (auto _ : state) {
    PlainPass(*t.gen, lines);
    benchmark::DoNotOptimize(lines.data());
  }
  state.counters["lines"] = static_cast<double>(lines.size());
}

BENCHMARK(BM_BorderPass)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_PlainPass)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* n : {"500", "1000", "2000"}) {
    const std::string what = std::string("border pass, ") + n + " alliances, MakeAllianceBorders vs a plain pass";
    reporter.PrintRatio(what.c_str(), std::string("BM_BorderPass/") + n, std::string("BM_Baseline_PlainPass/") + n);
  }
  benchmark::Shutdown();
  return 0;
}
