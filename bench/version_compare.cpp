// The comparison of a hot update: FileVersionList::genDownloadList, run frame by frame as the
// update check runs it, over a 20,000-entry list against a document folder holding those files
// (256 B to 32 KiB, log-uniform; 1 % of the entries name another MD5), against reading and hashing
// the same files with OpenSSL's MD5 in a loop and comparing with the list. Prints our time over
// the baseline's.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "RatioReporter.h"
#include "bench/AndroidApp.h"
#include "core/Util.h"
#include "hotupdate/FileVersionList.h"
#include "platform/engine/Component.h"
#include "platform/engine/FrameDriver.h"
#include "platform/engine/GameObject.h"

namespace {

namespace fs = std::filesystem;
constexpr int kFiles = 20000;
constexpr int kChangedEvery = 100;  // 1 %

class Host : public Engine::Component {};

// The list as the update check would hold it after fetching it.
class FetchedList : public Halvorn::FileVersionList {
 public:
  explicit FetchedList(const std::string& text) { Remote = ParseOrdered(text, "", remoteOrder_); }
};

struct Fixture {
  fs::path root = fs::temp_directory_path() / "halvorn_bench_version_compare";
  std::string listText;
  std::vector<std::pair<std::string, std::string>> files;  // path, listed MD5
  int64_t bytes = 0;

  Fixture() {
    fs::remove_all(root);
    fs::create_directories(root / "packaged");
    Halvorn::Bench::UseAndroidApp(root / "packaged", root / "doc");
    std::mt19937 random(11);
    std::uniform_real_distribution<double> exponent(8.0, 15.0);
    for (int i = 0; i < kFiles; ++i) {
      const size_t size = static_cast<size_t>(std::pow(2.0, exponent(random)));
      std::string data(size, '\0');
      for (char& c : data) c = static_cast<char>(random());
      const std::string name = "Bundles/Android/b" + std::to_string(i % 64) + "/f" + std::to_string(i);
      const fs::path path = root / "doc" / name;
      fs::create_directories(path.parent_path());
      std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(size));
      const std::string md5 = i % kChangedEvery == 0 ? Halvorn::Util::md5(data + "changed") : Halvorn::Util::md5(data);
      listText += name + "=" + md5 + "=" + std::to_string(size) + "\n";
      files.emplace_back(path.string(), md5);
      bytes += static_cast<int64_t>(size);
    }
    ::sync();  // no write-back of the new files during the measurements
  }
  ~Fixture() { fs::remove_all(root); }
};

Fixture& Get() {
  static Fixture fixture;
  return fixture;
}

void BM_GenDownloadList(benchmark::State& state) {
  auto& f = Get();
  Engine::FrameDriver driver;
  auto host = Engine::GameObject::Create("compare")->AddComponent<Host>();
  size_t toFetch = 0;
  for (auto _ : state) {
    state.PauseTiming();  // the list as fetched: its reading is not the comparison
    FetchedList list(f.listText);
    state.ResumeTiming();
    auto co = host->StartCoroutine(list.genDownloadList());
    while (co.IsRunning()) driver.Step(0.001);
    toFetch = list.NeedDownloadFiles.size();
  }
  if (toFetch != kFiles / kChangedEvery) state.SkipWithError("the comparison found another number of files");
  state.SetBytesProcessed(state.iterations() * f.bytes);
}

void BM_OpenSSL_MD5_Loop(benchmark::State& state) {
  auto& f = Get();
  std::vector<char> buffer(1 << 16);
  size_t toFetch = 0;
  for (auto _ : state) {
    toFetch = 0;
    for (const auto& [path, listed] : f.files) {
      EVP_MD_CTX* ctx = EVP_MD_CTX_new();
      EVP_DigestInit_ex(ctx, EVP_md5(), nullptr);
      FILE* in = std::fopen(path.c_str(), "rb");
      size_t n;
      while (in && (n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) EVP_DigestUpdate(ctx, buffer.data(), n);
      if (in) std::fclose(in);
      unsigned char digest[EVP_MAX_MD_SIZE];
      unsigned len = 0;
      EVP_DigestFinal_ex(ctx, digest, &len);
      EVP_MD_CTX_free(ctx);
      char hex[2 * EVP_MAX_MD_SIZE + 1];
      for (unsigned i = 0; i < len; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
      if (listed != std::string_view(hex, 2 * len)) ++toFetch;
    }
    benchmark::DoNotOptimize(toFetch);
  }
  if (toFetch != kFiles / kChangedEvery) state.SkipWithError("the loop found another number of files");
  state.SetBytesProcessed(state.iterations() * f.bytes);
}

BENCHMARK(BM_GenDownloadList)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();
BENCHMARK(BM_OpenSSL_MD5_Loop)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("version-list comparison (20,000 files, 1 % changed) vs OpenSSL MD5 loop",
                      "BM_GenDownloadList/iterations:8/real_time", "BM_OpenSSL_MD5_Loop/iterations:8/real_time");
  benchmark::Shutdown();
  return 0;
}
