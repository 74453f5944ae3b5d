// Asset gets, template instantiation and the idle queue frame, each against what a program
// without the framework would do with the same packed bundles.
//
// Asset gets: 10,000 synchronous GetAsset<T> calls, 70% on handles registered and loaded earlier
// in the same run and 30% first gets of 3,000 assets: 1,500 text assets (512 B to 8 KiB) in 75
// bundles of 20 and 1,500 64x64 PNG textures in 300 bundles of 5. The first gets come in a
// shuffled order, so 375 of them (one in eight) load their bundle within the call and the rest
// find it loaded already; each hit takes an asset already got in this iteration, uniformly. The
// baseline opens each bundle file once with the engine, loads the same names from it and keeps
// them in an unordered_map, which answers the hits. Every iteration starts from a full reset:
// ResMgr::DisposeAll(), then the configuration bundle, manifest and name maps read again, as a
// running game has them; that reset is outside the timed region (PauseTiming), as is the
// baseline's unloading. The hits alone and the first gets alone are timed too, to tell them apart.
//
// Instantiation: 1,000 ResMgr::Instantiate of an eleven-object template already loaded against
// the template's own Instantiate; the objects are destroyed and the template references given
// back outside the timed region.
//
// Idle queues: ResMgr::UpdateQueues() with nothing queued, against one std::function call.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/AndroidApp.h"
#include "bench/RatioReporter.h"
#include "platform/android/AssetHelper.h"
#include "platform/engine/Application.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/GameObjectTemplate.h"
#include "platform/engine/TextAsset.h"
#include "platform/engine/Texture2D.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgrAssets.h"
#include "tools/halvorn-pack/Packer.h"

namespace {

namespace fs = std::filesystem;
using Engine::TextAsset;
using Engine::Texture2D;
using Halvorn::ResMgr;
using LQP = Halvorn::LoadQueuePriority;

constexpr int kTextBundles = 75, kTextsPerBundle = 20;
constexpr int kTextureBundles = 300, kTexturesPerBundle = 5;
constexpr int kTextureSide = 64;
constexpr int kGets = 10000;
constexpr int kInstances = 1000;
constexpr const char* kPrefab = "bench/prefabs/unit";
constexpr const char* kResourcePrefix = "assets/bundleresources/";

// A component the template carries, with a field the template sets.
class BenchTag : public Engine::Component {
 public:
  void SetFields(const nlohmann::json& fields) { label = fields.value("label", ""); }
  std::string label;
};

struct Item {
  std::string name;       // as the game asks for it
  std::string assetName;  // as the bundle stores it
  size_t bundle;          // index into Fixture::files
  bool texture;
};

struct Step {
  size_t item;
  bool first;  // the first get of the item in the iteration
};

std::string Png(int seed) {
  Texture2D t(kTextureSide, kTextureSide);
  for (int y = 0; y < kTextureSide; ++y)
    for (int x = 0; x < kTextureSide; ++x) {
      const uint32_t r = static_cast<uint32_t>(x * 4 + seed) & 0xff, g = static_cast<uint32_t>(y * 4) & 0xff;
      const uint32_t b = static_cast<uint32_t>((x ^ y) * 3 + seed * 7) & 0xff;
      t.SetPixel32(x, y, r << 24 | g << 16 | b << 8 | 0xffu);
    }
  return t.EncodeToPNG();
}

std::string Text(int n) {
  const size_t size = size_t{512} << (n % 5);
  std::string text;
  for (int line = 0; text.size() < size; ++line)
    text += "{\"id\": " + std::to_string(n * 1000 + line) + ", \"name\": \"item_" + std::to_string(line) +
            "\", \"cost\": " + std::to_string((line * 37 + n) % 900) + "}\n";
  text.resize(size);
  return text;
}

struct Fixture {
  fs::path root;
  std::vector<std::string> files;  // packed bundle files
  std::vector<uint64_t> offsets;   // their container offsets
  std::vector<Item> items;
  std::vector<Step> mixed, hits, firsts;

  Fixture() {
    root = fs::temp_directory_path() / ("halvorn-bench-asset-load-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path project = root / "project";
    const fs::path res = project / "Assets/BundleResources";
    auto put = [&res](const std::string& rel, const std::string& bytes) {
      fs::create_directories((res / rel).parent_path());
      std::ofstream(res / rel, std::ios::binary) << bytes;
    };
    put("confs/bundle.txt", R"([{"Dir": "Assets/BundleResources/bench/texts", "Strategy": 0},
                                {"Dir": "Assets/BundleResources/bench/textures", "Strategy": 0},
                                {"Dir": "Assets/BundleResources/bench/prefabs", "Strategy": 2}])");
    for (int b = 0; b < kTextBundles; ++b)
      for (int a = 0; a < kTextsPerBundle; ++a)
        put("bench/texts/g" + std::to_string(b) + "/t" + std::to_string(a) + ".txt", Text(b * kTextsPerBundle + a));
    for (int b = 0; b < kTextureBundles; ++b)
      for (int a = 0; a < kTexturesPerBundle; ++a)
        put("bench/textures/g" + std::to_string(b) + "/i" + std::to_string(a) + ".png", Png(b * kTexturesPerBundle + a));
    put("bench/prefabs/unit.prefab", R"({"name": "Unit", "components": [{"type": "BenchTag", "fields": {"label": "unit"}}],
      "children": [
        {"name": "Body", "transform": {"position": [0, 1, 0]}, "components": [{"type": "BenchTag", "fields": {"label": "body"}}],
         "children": [{"name": "Head", "transform": {"position": [0, 0.5, 0]}}, {"name": "Weapon", "transform": {"rotation": [0, 0, 45]}}]},
        {"name": "Shadow", "transform": {"scale": [1.2, 0.1, 1.2]}},
        {"name": "HpBar", "transform": {"position": [0, 2, 0]}, "components": [{"type": "BenchTag", "fields": {"label": "hp"}}],
         "children": [{"name": "Back"}, {"name": "Fill"}, {"name": "Frame"}]},
        {"name": "Label", "components": [{"type": "BenchTag", "fields": {"label": "name"}}]},
        {"name": "Selection", "active": false}]})");

    const fs::path pkg = root / "pkg";
    Halvorn::Pack::Packer packer({project.string(), pkg.string(), "Android"});
    if (!packer.Run()) Fail("packing failed: " + (packer.Errors().empty() ? std::string() : packer.Errors().front()));
    for (const auto& [name, packed] : packer.Bundles()) {
      const bool texts = name.rfind("bench/texts/", 0) == 0, textures = name.rfind("bench/textures/", 0) == 0;
      if (!texts && !textures) continue;
      for (const auto& asset : packed.assets) {
        std::string request = asset.substr(std::string(kResourcePrefix).size());
        if (textures) request.resize(request.size() - 4);  // ".png": textures are asked for without it
        items.push_back({request, asset, files.size(), textures});
      }
      files.push_back(packed.file);
      offsets.push_back(static_cast<uint64_t>(packed.offset));
    }
    if (items.size() != size_t{kTextBundles * kTextsPerBundle + kTextureBundles * kTexturesPerBundle})
      Fail("unexpected asset count " + std::to_string(items.size()));
    MakeSequence();

    Halvorn::Bench::UseAndroidApp(pkg, root / "doc");
    Engine::ComponentRegistry::Register<BenchTag>("BenchTag");
  }
  ~Fixture() { fs::remove_all(root); }

  [[noreturn]] static void Fail(const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    std::exit(1);
  }

  // Every item gets its first get once, in shuffled order; the hits are spread among them
  // (never before the first first get) and each takes an item already got, uniformly.
  void MakeSequence() {
    std::mt19937 random(20240611);
    std::vector<size_t> order(items.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), random);
    std::vector<bool> first(kGets, false);
    std::fill(first.begin(), first.begin() + static_cast<long>(items.size()), true);
    std::shuffle(first.begin() + 1, first.end(), random);
    size_t next = 0;
    for (const bool isFirst : first) {
      const size_t item = isFirst ? order[next++] : order[std::uniform_int_distribution<size_t>(0, next - 1)(random)];
      mixed.push_back({item, isFirst});
      (isFirst ? firsts : hits).push_back(mixed.back());
    }
  }
};

Fixture& Data() {
  static Fixture fixture;
  return fixture;
}

// --- Asset gets through the framework ---

size_t FrameworkGets(const std::vector<Step>& steps) {
  const Fixture& data = Data();
  auto& rm = ResMgr::Instance();
  size_t found = 0;
  for (const Step& step : steps) {
    const Item& item = data.items[step.item];
    found += item.texture ? rm.GetAsset<Texture2D>(item.name, LQP::Normal, false) != nullptr
                          : rm.GetAsset<TextAsset>(item.name, LQP::Normal, false) != nullptr;
  }
  return found;
}

// Everything released and forgotten; then what a running game has read once at start.
void FrameworkReset() {
  ResMgr::DisposeAll();
  ResMgr::Instance().GetBundleNameTuple(Data().items.front().name, false);
  ResMgr::BundleManifest();
}

// --- The same gets without it ---

struct PlainCache {
  std::vector<std::shared_ptr<Engine::AssetBundle>> open;  // by bundle index
  std::unordered_map<std::string, std::shared_ptr<Engine::Asset>> assets;

  size_t Gets(const std::vector<Step>& steps) {
    const Fixture& data = Data();
    size_t found = 0;
    for (const Step& step : steps) {
      const Item& item = data.items[step.item];
      if (!step.first) {
        auto it = assets.find(item.name);
        found += it != assets.end() && it->second;
        continue;
      }
      auto& bundle = open[item.bundle];
      if (!bundle) bundle = Engine::AssetBundle::LoadFromFile(data.files[item.bundle], data.offsets[item.bundle]);
      std::shared_ptr<Engine::Asset> asset;
      if (bundle)
        asset = item.texture ? bundle->LoadAsset(item.assetName, Texture2D::StaticType())
                             : bundle->LoadAsset(item.assetName, TextAsset::StaticType());
      found += asset != nullptr;
      assets.emplace(item.name, std::move(asset));
    }
    return found;
  }
  void Reset() {
    for (auto& bundle : open)
      if (bundle) bundle->Unload(true);
    open.assign(Data().files.size(), nullptr);
    assets.clear();
  }
};

enum class Part { Mixed, HitsOnly, FirstsOnly };

const std::vector<Step>& Timed(Part part) {
  const Fixture& data = Data();
  return part == Part::Mixed ? data.mixed : part == Part::HitsOnly ? data.hits : data.firsts;
}

void BM_FrameworkGets(benchmark::State& state, Part part) {
  const auto& steps = Timed(part);
  size_t found = 0;
  for (auto _ : state) {
    state.PauseTiming();
    FrameworkReset();
    if (part == Part::HitsOnly) FrameworkGets(Data().firsts);
    state.ResumeTiming();
    found = FrameworkGets(steps);
  }
  ResMgr::DisposeAll();
  if (found != steps.size()) state.SkipWithError("an asset was not found");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * steps.size()));
}

void BM_PlainGets(benchmark::State& state, Part part) {
  const auto& steps = Timed(part);
  PlainCache cache;
  size_t found = 0;
  for (auto _ : state) {
    state.PauseTiming();
    cache.Reset();
    if (part == Part::HitsOnly) cache.Gets(Data().firsts);
    state.ResumeTiming();
    found = cache.Gets(steps);
  }
  cache.Reset();
  if (found != steps.size()) state.SkipWithError("an asset was not found");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * steps.size()));
}

BENCHMARK_CAPTURE(BM_PlainGets, mixed, Part::Mixed)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FrameworkGets, mixed, Part::Mixed)->Unit(benchmark::kMillisecond);
// Each iteration of the hits first loads everything outside the timed region: a fixed count keeps
// the run short.
BENCHMARK_CAPTURE(BM_PlainGets, hits, Part::HitsOnly)->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK_CAPTURE(BM_FrameworkGets, hits, Part::HitsOnly)->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK_CAPTURE(BM_PlainGets, firsts, Part::FirstsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FrameworkGets, firsts, Part::FirstsOnly)->Unit(benchmark::kMillisecond);

// --- Template instantiation ---

// `giveBack` returns what the iteration's instantiations took, outside the timed region.
template <class Make, class GiveBack>
void Instantiations(benchmark::State& state, Make make, GiveBack giveBack) {
  std::vector<Engine::Ref<Engine::GameObject>> made;
  made.reserve(kInstances);
  size_t alive = 0;
  for (auto _ : state) {
    for (int i = 0; i < kInstances; ++i) made.push_back(make());
    state.PauseTiming();
    alive = static_cast<size_t>(std::count_if(made.begin(), made.end(), [](const auto& go) { return bool(go); }));
    for (auto& go : made) Engine::Object::DestroyImmediate(go);
    made.clear();
    giveBack();
    state.ResumeTiming();
  }
  if (alive != kInstances) state.SkipWithError("an instance was not made");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kInstances));
}

void BM_TemplateInstantiate(benchmark::State& state) {
  FrameworkReset();
  const auto tpl = ResMgr::Instance().GetPrefab(kPrefab);
  if (!tpl) return state.SkipWithError("template not loaded");
  Instantiations(state, [&tpl] { return tpl->Instantiate(); }, [] {});
  ResMgr::DisposeAll();
}

void BM_ResMgrInstantiate(benchmark::State& state) {
  FrameworkReset();
  auto& rm = ResMgr::Instance();
  // This first reference stays, so giving back the instances' ones never lets the template go.
  if (!rm.GetPrefab(kPrefab)) return state.SkipWithError("template not loaded");
  Instantiations(state, [&rm] { return rm.Instantiate(kPrefab); }, [&rm] { rm.ReleasePrefab(kPrefab, kInstances); });
  ResMgr::DisposeAll();
}

BENCHMARK(BM_TemplateInstantiate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResMgrInstantiate)->Unit(benchmark::kMicrosecond);

// --- The idle queue frame ---

void BM_FunctionCall(benchmark::State& state) {
  int64_t calls = 0;
  std::function<void()> call = [&calls] { ++calls; };
  for (auto _ : state) {
    benchmark::DoNotOptimize(call);
    call();
  }
  benchmark::DoNotOptimize(calls);
}

void BM_IdleUpdateQueues(benchmark::State& state) {
  ResMgr::DisposeAll();
  ResMgr::ResQueue();
  for (auto _ : state) ResMgr::UpdateQueues();
}

BENCHMARK(BM_FunctionCall);
BENCHMARK(BM_IdleUpdateQueues);

}  // namespace

int main(int argc, char** argv) {
  // Freed memory stays in the process between iterations, as in a running game.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  benchmark::Initialize(&argc, argv);
  Data();
  ResMgr::Instance();  // the queues' log hooks
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("10,000 gets, 70% hits and 30% first gets, ResMgr vs bundle loads and a map",
                      "BM_FrameworkGets/mixed", "BM_PlainGets/mixed");
  reporter.PrintRatio("the 7,000 hits alone, ResMgr vs a map lookup", "BM_FrameworkGets/hits/iterations:20",
                      "BM_PlainGets/hits/iterations:20");
  reporter.PrintRatio("the 3,000 first gets alone, ResMgr vs bundle loads", "BM_FrameworkGets/firsts",
                      "BM_PlainGets/firsts");
  reporter.PrintRatio("1,000 instantiations, ResMgr::Instantiate vs the template's own", "BM_ResMgrInstantiate",
                      "BM_TemplateInstantiate");
  reporter.PrintRatio("an idle UpdateQueues frame vs one std::function call", "BM_IdleUpdateQueues",
                      "BM_FunctionCall");
  benchmark::Shutdown();
  return 0;
}
