// 200 packed bundles of mixed sizes (one to four text assets each, 1 KiB to 256 KiB an asset)
// opened at their offsets and read in full through ResMgr, synchronously and through the async
// queues (frames driven as fast as they go), against reading the same files with plain read();
// and, to tell the framework's share from the engine's, the engine's own open and read of them.
// The engine checks a CRC-32 over every byte it reads, which plain read() does not: a second
// baseline adds zlib's crc32 of each file to the plain read, to compare like with like.
// Each iteration unloads what it loaded. Prints our time over the baseline's for each.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/AndroidApp.h"
#include "bench/RatioReporter.h"
#include "core/Util.h"
#include "platform/android/AssetHelper.h"
#include "platform/engine/Application.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/TaskScheduler.h"
#include "platform/engine/TextAsset.h"
#include "platform/engine/Time.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr.h"
#include "tools/halvorn-pack/Packer.h"

namespace {

namespace fs = std::filesystem;
using Halvorn::ResMgr;
using LQP = Halvorn::LoadQueuePriority;

constexpr int kBundles = 200;

struct Fixture {
  fs::path root;
  std::vector<std::string> names;  // bundle names
  std::vector<std::string> files;  // their packed files
  size_t bytes = 0;                // of all files

  Fixture() {
    root = fs::temp_directory_path() / ("halvorn-bench-bundle-load-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path project = root / "project";
    const fs::path res = project / "Assets/BundleResources";
    fs::create_directories(res / "confs");
    std::ofstream(res / "confs/bundle.txt") << R"([{"Dir": "Assets/BundleResources/bench", "Strategy": 0}])";
    const size_t sizes[] = {1024, 16 * 1024, 64 * 1024, 256 * 1024, 4 * 1024, 128 * 1024};
    int n = 0;
    for (int b = 0; b < kBundles; ++b) {
      const fs::path dir = res / "bench" / ("b" + std::to_string(b));
      fs::create_directories(dir);
      for (int a = 0; a <= b % 4; ++a, ++n) {
        std::string text(sizes[n % 6], '\0');
        for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + (i * 13 + n) % 26);
        std::ofstream(dir / ("t" + std::to_string(a) + ".txt"), std::ios::binary) << text;
      }
    }
    const fs::path pkg = root / "pkg";
    Halvorn::Pack::Packer packer({project.string(), pkg.string(), "Android"});
    if (!packer.Run()) {
      std::fprintf(stderr, "packing failed: %s\n", packer.Errors().empty() ? "" : packer.Errors().front().c_str());
      std::exit(1);
    }
    for (const auto& [name, packed] : packer.Bundles()) {
      if (name.rfind("bench/", 0) != 0) continue;
      names.push_back(name);
      files.push_back(packed.file);
      bytes += fs::file_size(packed.file);
    }
    Halvorn::Bench::UseAndroidApp(pkg, root / "doc");
    ResMgr::DisposeAll();
  }
  ~Fixture() { fs::remove_all(root); }
};

Fixture& Data() {
  static Fixture fixture;
  return fixture;
}

size_t ReadAll(const std::shared_ptr<Engine::AssetBundle>& bundle) {
  size_t n = 0;
  for (const auto& asset : bundle->LoadAllAssets(Engine::TextAsset::StaticType()))
    n += std::static_pointer_cast<Engine::TextAsset>(asset)->bytes().size();
  return n;
}

void Unload(const Fixture& data) {
  for (const auto& name : data.names) ResMgr::Instance().ReleaseBundle(name, true);
}

// Each file read into a buffer of its own, all kept until the end of the iteration, as loaded
// bundles stay loaded; with `crc`, zlib's crc32 of each buffer too.
void PlainRead(benchmark::State& state, bool crc) {
  const Fixture& data = Data();
  std::vector<std::string> buffers;
  for (auto _ : state) {
    size_t n = 0;
    for (const auto& file : data.files) {
      const int fd = ::open(file.c_str(), O_RDONLY);
      const size_t size = static_cast<size_t>(::lseek(fd, 0, SEEK_END));
      ::lseek(fd, 0, SEEK_SET);
      std::string& buffer = buffers.emplace_back(size, '\0');
      for (size_t at = 0; at < size;) {
        const ssize_t got = ::read(fd, buffer.data() + at, size - at);
        if (got <= 0) break;
        at += static_cast<size_t>(got);
      }
      ::close(fd);
      n += crc ? crc32(0L, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(size)) : size;
      benchmark::DoNotOptimize(buffer.data());
    }
    buffers.clear();
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.bytes));
}

void BM_PlainRead(benchmark::State& state) { PlainRead(state, false); }
void BM_PlainReadCrc(benchmark::State& state) { PlainRead(state, true); }

// The engine's own open and read of the same bundles, without the framework: what the framework
// adds on top of it is the difference to BM_SyncLoad.
void BM_EngineLoad(benchmark::State& state) {
  const Fixture& data = Data();
  std::vector<std::shared_ptr<Engine::AssetBundle>> open;
  for (auto _ : state) {
    size_t n = 0;
    for (size_t i = 0; i < data.files.size(); ++i) {
      open.push_back(Engine::AssetBundle::LoadFromFile(data.files[i], static_cast<uint64_t>(Halvorn::Util::Offset(data.names[i]))));
      n += ReadAll(open.back());
    }
    for (auto& bundle : open) bundle->Unload(true);
    open.clear();
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.bytes));
}

void BM_SyncLoad(benchmark::State& state) {
  const Fixture& data = Data();
  auto& rm = ResMgr::Instance();
  for (auto _ : state) {
    size_t n = 0;
    for (const auto& name : data.names) n += ReadAll(rm.LoadBundle(name, false, LQP::Normal)->ab);
    Unload(data);
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.bytes));
}

void BM_AsyncLoad(benchmark::State& state) {
  const Fixture& data = Data();
  auto& rm = ResMgr::Instance();
  int64_t frames = 0;
  for (auto _ : state) {
    std::vector<Engine::Task<std::shared_ptr<Halvorn::AssetBundleInfo>>> loads;
    loads.reserve(data.names.size());
    for (const auto& name : data.names) loads.push_back(rm.LoadBundleAsync(name, false, LQP::Normal));
    // Frames as the game root drives them: the queues' update, then the frame point.
    while (!std::all_of(loads.begin(), loads.end(), [](const auto& t) { return t.IsCompleted(); })) {
      ++Engine::Time::frameCount;
      ResMgr::UpdateQueues();
      Engine::TaskScheduler::RunFramePoint();
      ++frames;
    }
    size_t n = 0;
    for (auto& load : loads) n += ReadAll(load.GetResult()->ab);
    Unload(data);
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.bytes));
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames) / static_cast<double>(state.iterations()));
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadCrc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SyncLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AsyncLoad)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Freed memory stays in the process between iterations, as in a running game.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  benchmark::Initialize(&argc, argv);
  Data();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("200 bundles opened and read, synchronous vs plain read()", "BM_SyncLoad", "BM_PlainRead");
  reporter.PrintRatio("200 bundles opened and read, async queues vs plain read()", "BM_AsyncLoad", "BM_PlainRead");
  reporter.PrintRatio("the engine's own open and read vs plain read()", "BM_EngineLoad", "BM_PlainRead");
  reporter.PrintRatio("synchronous vs plain read() with crc32", "BM_SyncLoad", "BM_PlainReadCrc");
  reporter.PrintRatio("the engine's own open and read vs plain read() with crc32", "BM_EngineLoad", "BM_PlainReadCrc");
  reporter.PrintRatio("synchronous through ResMgr vs the engine's own open and read", "BM_SyncLoad", "BM_EngineLoad");
  benchmark::Shutdown();
  return 0;
}
