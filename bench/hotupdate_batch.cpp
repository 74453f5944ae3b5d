// The download batch fetching 1,000 files (1 KiB to 1 MiB, log-uniform) from the loopback CDN,
// MD5-checked and renamed into place, against libcurl's multi interface doing the same work
// (write, MD5, rename) with the same parallelism, in the same run. The two sides run in turns
// after a warm-up, all their folders below one temporary folder; the median and the spread of
// each side and of their ratio are printed.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>
#include <thread>

#include "core/Util.h"
#include "hotupdate/Downloader.h"
#include "platform/engine/Application.h"
#include "platform/engine/FrameDriver.h"
#include "resources/KResourceModule.h"
#include "tools/devserver/CdnServer.h"

namespace {

namespace fs = std::filesystem;
constexpr int kFiles = 1000;
constexpr int kParallel = 8;
constexpr int kRounds = 21;

struct Fixture {
  std::string root = (fs::temp_directory_path() / "halvorn_bench_batch").string();
  std::vector<Halvorn::FileVersion> files;
  std::unique_ptr<Halvorn::DevServer::CdnServer> cdn;
  int64_t bytes = 0;

  Fixture() {
    fs::remove_all(root);
    fs::create_directories(root + "/cdn");
    fs::create_directories(root + "/doc");
    cdn = std::make_unique<Halvorn::DevServer::CdnServer>(root + "/cdn");
    std::mt19937 random(7);
    std::uniform_real_distribution<double> exponent(10.0, 20.0);  // 2^10 .. 2^20 bytes
    for (int i = 0; i < kFiles; ++i) {
      const size_t size = static_cast<size_t>(std::pow(2.0, exponent(random)));
      std::string data(size, '\0');
      for (size_t j = 0; j < size; ++j) data[j] = static_cast<char>(random());
      Halvorn::FileVersion f{"Bundles/Android/f" + std::to_string(i), "", Halvorn::Util::md5(data),
                             static_cast<int64_t>(size), 0};
      f.Url = cdn->Url() + "/" + f.Name + "." + f.MD5;
      const std::string path = root + "/cdn/" + f.Name + "." + f.MD5;
      fs::create_directories(fs::path(path).parent_path());
      std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(size));
      bytes += static_cast<int64_t>(size);
      files.push_back(std::move(f));
    }
    Engine::Application::persistentDataPath = root + "/doc";
    Halvorn::KResourceModule::InitResourcePath();
  }
  ~Fixture() {
    cdn.reset();
    fs::remove_all(root);
  }
};

Fixture& Get() {
  static Fixture fixture;
  return fixture;
}

// One batch of ours: the downloader writing each file to a temporary name, checking its MD5 and
// renaming it into place, its transfers started from a frame loop.
double RunBatch(Fixture& f) {
  fs::remove_all(Halvorn::KResourceModule::DocumentPath() + "HotUpdate");
  Engine::FrameDriver driver;
  const auto start = std::chrono::steady_clock::now();
  Halvorn::Downloader job(kParallel, f.files, nullptr, "HotUpdate");
  auto task = job.Start(false);
  // Short frames: the app paces its frames and starts one transfer a frame, but this measures
  // the transfers, not the frame rate. The pause leaves the cores to the transfers.
  while (!task.IsCompleted()) {
    driver.Step(0.001);
    std::this_thread::sleep_for(std::chrono::microseconds(20));
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!task.GetResult()) throw std::runtime_error("the batch failed");
  return seconds;
}

size_t Write(char* data, size_t size, size_t count, void* file) {
  return std::fwrite(data, size, count, static_cast<FILE*>(file)) * size;
}

// The baseline doing the same work over libcurl's multi interface with the same parallelism:
// each file written to a temporary name, its MD5 checked, then renamed into place.
double RunCurlMulti(Fixture& f) {
  const std::string out = f.root + "/multi";
  fs::remove_all(out);
  fs::create_directories(out);
  const auto start = std::chrono::steady_clock::now();
  CURLM* multi = curl_multi_init();
  curl_multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, static_cast<long>(kParallel));
  size_t next = 0;
  int running = 0;
  struct Open {
    FILE* file;
    size_t index;
  };
  std::map<CURL*, Open> open;
  bool ok = true;
  auto add = [&] {
    const auto& file = f.files[next];
    const std::string temp = out + "/" + std::to_string(next) + ".tmp";
    FILE* out_file = std::fopen(temp.c_str(), "wb");
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, file.Url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, out_file);
    curl_multi_add_handle(multi, easy);
    open[easy] = {out_file, next};
    ++next;
  };
  while (next < f.files.size() && open.size() < kParallel) add();
  do {
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      CURL* easy = msg->easy_handle;
      const Open done = open[easy];
      std::fclose(done.file);
      open.erase(easy);
      curl_multi_remove_handle(multi, easy);
      curl_easy_cleanup(easy);
      const std::string temp = out + "/" + std::to_string(done.index) + ".tmp";
      ok = ok && msg->data.result == CURLE_OK && Halvorn::Util::md5file(temp) == f.files[done.index].MD5;
      fs::rename(temp, out + "/" + std::to_string(done.index));
      if (next < f.files.size()) add();
    }
    if (!open.empty()) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
  } while (!open.empty());
  curl_multi_cleanup(multi);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!ok) throw std::runtime_error("the baseline failed");
  return seconds;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The spread: half the range between the first and last quartile, as a share of the median.
double Spread(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return (v[(3 * n) / 4] - v[n / 4]) / 2 / Median(v);
}

std::vector<double> ours, baseline;

// Each iteration runs both sides, in turns (ours first in even rounds), so that both see the
// same load; the iteration's time is ours and the baseline's is kept beside it.
void BM_DownloadBatchAndCurlMulti(benchmark::State& state) {
  auto& f = Get();
  // Warm: the served files in the page cache, both sides' code and connections run once.
  RunBatch(f);
  RunCurlMulti(f);
  int round = 0;
  for (auto _ : state) {
    try {
      if (round++ % 2 == 0) {
        ours.push_back(RunBatch(f));
        baseline.push_back(RunCurlMulti(f));
      } else {
        baseline.push_back(RunCurlMulti(f));
        ours.push_back(RunBatch(f));
      }
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      return;
    }
    state.SetIterationTime(ours.back());
  }
  state.SetBytesProcessed(state.iterations() * f.bytes);
  state.counters["curl_multi_ms"] = Median(baseline) * 1e3;
}

BENCHMARK(BM_DownloadBatchAndCurlMulti)->Unit(benchmark::kMillisecond)->Iterations(kRounds)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  benchmark::Initialize(&argc, argv);
  benchmark::ConsoleReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (!ours.empty() && ours.size() == baseline.size()) {
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.size(); ++i) ratios.push_back(ours[i] / baseline[i]);
    std::printf("download batch (1,000 files, %zu rounds): median %.0f ms, spread %.1f %%\n", ours.size(),
                Median(ours) * 1e3, Spread(ours) * 100);
    std::printf("curl multi, 8 at once, write + MD5 + rename: median %.0f ms, spread %.1f %%\n", Median(baseline) * 1e3,
                Spread(baseline) * 100);
    // The rounds' ratios pair runs made side by side, so a change of load between rounds cancels.
    std::printf("download batch vs curl multi: ours / baseline = %.3fx (median of the rounds' ratios, spread %.1f %%; "
                "ratio of the medians %.3fx)\n",
                Median(ratios), Spread(ratios) * 100, Median(ours) / Median(baseline));
  }
  benchmark::Shutdown();
  curl_global_cleanup();
  return 0;
}
