// The download batch fetching 1,000 files (1 KiB to 1 MiB, log-uniform) from the loopback CDN,
// MD5-checked and renamed into place, against libcurl's multi interface fetching the same files
// with the same parallelism and writing them, in the same run.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "RatioReporter.h"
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

void BM_DownloadBatch(benchmark::State& state) {
  auto& f = Get();
  Engine::FrameDriver driver;
  for (auto _ : state) {
    fs::remove_all(Halvorn::KResourceModule::DocumentPath() + "HotUpdate");
    Halvorn::Downloader job(kParallel, f.files, nullptr, "HotUpdate");
    auto task = job.Start(false);
    while (!task.IsCompleted()) {
      driver.Step(0.001);
      std::this_thread::yield();  // a frame loop shares the cores with the transfers
    }
    if (!task.GetResult()) state.SkipWithError("the batch failed");
  }
  state.SetBytesProcessed(state.iterations() * f.bytes);
}

size_t Write(char* data, size_t size, size_t count, void* file) {
  return std::fwrite(data, size, count, static_cast<FILE*>(file)) * size;
}

void BM_CurlMulti(benchmark::State& state) {
  auto& f = Get();
  const std::string out = f.root + "/multi";
  for (auto _ : state) {
    fs::remove_all(out);
    fs::create_directories(out);
    CURLM* multi = curl_multi_init();
    curl_multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, static_cast<long>(kParallel));
    size_t next = 0;
    int running = 0;
    std::map<CURL*, FILE*> open;
    auto add = [&] {
      const auto& file = f.files[next];
      FILE* out_file = std::fopen((out + "/" + std::to_string(next)).c_str(), "wb");
      CURL* easy = curl_easy_init();
      curl_easy_setopt(easy, CURLOPT_URL, file.Url.c_str());
      curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Write);
      curl_easy_setopt(easy, CURLOPT_WRITEDATA, out_file);
      curl_multi_add_handle(multi, easy);
      open[easy] = out_file;
      ++next;
    };
    while (next < f.files.size() && open.size() < kParallel) add();
    do {
      curl_multi_perform(multi, &running);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* easy = msg->easy_handle;
        std::fclose(open[easy]);
        open.erase(easy);
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
        if (next < f.files.size()) add();
      }
      if (!open.empty()) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    } while (!open.empty());
    curl_multi_cleanup(multi);
  }
  state.SetBytesProcessed(state.iterations() * f.bytes);
}

BENCHMARK(BM_DownloadBatch)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_CurlMulti)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("download batch (1,000 files) vs curl multi, 8 at once", "BM_DownloadBatch/iterations:3/real_time",
                      "BM_CurlMulti/iterations:3/real_time");
  benchmark::Shutdown();
  curl_global_cleanup();
  return 0;
}
