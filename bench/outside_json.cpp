// Parsing outside JSON: Engine::BoundedJson on an array of 100,000 small objects, and a UI
// package description of 30,000 items read by UIPackage::Parse, each against nlohmann's plain
// parse of the same text. Prints our time over the baseline's; both should grow with the text.
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "RatioReporter.h"
#include "platform/engine/BoundedJson.h"
#include "platform/ui/UIPackage.h"

namespace {

// Builds [{"id":0},{"id":1},...]. The comma goes in front of each element but the first, so the
// array has no trailing comma, which JSON forbids.
std::string ManyObjects() {
  std::string text = "[";
  for (int i = 0; i < 100000; ++i) text += std::string(i ? "," : "") + R"({"id":)" + std::to_string(i) + "}";
  return text + "]";
}

// Items come out as i0/N0, i1/N1 and so on, with unique ids. Each has a children array with one
// text entry, so the nesting is five levels deep: package, items, item, children, child.
std::string Package() {
  std::string text = R"({"name": "Big", "id": "bg000001", "items": [)";
  for (int i = 0; i < 30000; ++i)
    text += std::string(i ? "," : "") + R"({"id": "i)" + std::to_string(i) + R"(", "name": "N)" + std::to_string(i) +
            R"(", "type": "component", "width": 10, "children": [{"type": "text", "name": "t", "x": 1}]})";
  return text + "]}";
}

// Kept in a static, so the text is built once; the first benchmark iteration that asks for it pays
// for that.
const std::string& Objects() {
  static const std::string text = ManyObjects();
  return text;
}
const std::string& Description() {
  static const std::string text = Package();
  return text;
}

void BM_BoundedJson_ManyObjects(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Engine::BoundedJson::Parse(Objects()));
}
// The parsed value is a temporary destroyed within the iteration, so freeing the tree is part of
// the measured time.
void BM_PlainParse_ManyObjects(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(Objects()));
}
void BM_UIPackage_Parse(benchmark::State& state) {
  std::string error;
  for (auto _ : state) {
    // Declared inside the loop, so each package is destroyed before the next parse and its
    // teardown is timed too. A null result stops the benchmark with the parser's message.
    auto package = UIPackage::UIPackage::Parse(Description(), error);
    if (!package) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(package);
  }
}
void BM_PlainParse_Package(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(Description()));
}

// A fixed count replaces the library's own choice of iterations and adds "/iterations:3" to the
// reported name.
BENCHMARK(BM_BoundedJson_ManyObjects)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainParse_ManyObjects)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UIPackage_Parse)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainParse_Package)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The names need that suffix to match the reported ones; changing the count above means changing
  // it here as well.
  reporter.PrintRatio("BoundedJson, 100,000 objects in one array, vs nlohmann's plain parse",
                      "BM_BoundedJson_ManyObjects/iterations:3", "BM_PlainParse_ManyObjects/iterations:3");
  reporter.PrintRatio("UIPackage::Parse, 30,000 items, vs nlohmann's plain parse of the description",
                      "BM_UIPackage_Parse/iterations:3", "BM_PlainParse_Package/iterations:3");
  benchmark::Shutdown();
  return 0;
}
