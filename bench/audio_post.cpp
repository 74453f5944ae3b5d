// Posting events by name through the audio manager against posting the same ids straight to the
// middleware stand-in: 10,000 posts of the sample's effects per frame, each frame then ending
// them on the engine clock. Prints our time over the baseline's.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "media/audio/WwiseManager.h"
#include "platform/android/AssetHelper.h"
#include "platform/audio/Emitter.h"
#include "platform/audio/SoundEngine.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr.h"
#include "tools/halvorn-pack/Packer.h"

namespace {

namespace fs = std::filesystem;
using Halvorn::WwiseManager;

constexpr int kPosts = 10000;
// The position in this list sets the id, 1000 to 1004, and the posts cycle through it, so a frame
// of 10,000 posts each event 2,000 times.
const std::vector<std::string> kEvents = {"sfx_build", "sfx_levelup", "sfx_coin", "ui_click_common",
                                          "ui_click_confirm"};

// Makes the missing parent folders first, since an ofstream does not create them, and replaces a
// file already there.
void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A sound project of one bank of effects packed into a temporary app package, the manager
// started on it.
bool SetUpAudio() {
  // The process id keeps runs at the same time in separate folders; whatever an earlier process
  // with the same id left is removed first.
  const fs::path root = fs::temp_directory_path() / ("bench_audio_post_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "doc");
  const fs::path res = root / "project/Assets/BundleResources";
  Write(res / "confs/bundle.txt", R"([{"Dir": "Assets/BundleResources/WwiseBundles", "Strategy": 0}])");
  Write(res / "WwiseBundles/Settings/AudioInitSettings.asset", R"({"type": "AudioInitSettings", "data": {}})");
  Write(res / "WwiseBundles/Settings/AudioInitSettingsAndroid.asset",
        R"({"type": "AudioPlatformSettings", "data": {"packagedBankPath": "Bundles/Android/SoundBanks/Android"}})");
  std::string events;
  // Builds the bank's event list, with a comma before all but the first: i = 2 gives Id "1002" and
  // Name "sfx_coin". Names go in unescaped, so they must not hold quotes or backslashes. The
  // duration of 0.5 is well under the step EndFrame takes.
  for (size_t i = 0; i < kEvents.size(); ++i)
    events += std::string(i ? "," : "") + R"({"Id": ")" + std::to_string(1000 + i) + R"(", "Name": ")" + kEvents[i] +
              R"(", "DurationType": "OneShot", "DurationMin": "0.5", "DurationMax": "0.5"})";
  Write(res / "WwiseBundles/Infos/SoundbanksInfo.json",
        R"({"SoundBanksInfo": {"SoundBanks": [{"ShortName": "Init"}, {"ShortName": "sfx", "Events": [)" + events +
            "]}]}}");
  Halvorn::Pack::Packer packer({(root / "project").string(), (root / "pkg").string(), "Android"});
  // Without a package there is nothing to start the manager on, so the packer's errors are printed
  // and the set-up gives up.
  if (!packer.Run()) {
    for (const auto& e : packer.Errors()) std::fprintf(stderr, "%s\n", e.c_str());
    return false;
  }
  // The platform, the document folder and the assets folder are set before the resource paths are
  // initialised, and the manager starts last, once all of them point at the temporary package.
  Engine::Application::platform = Engine::RuntimePlatform::Android;
  Engine::Application::persistentDataPath = (root / "doc").string();
  Android::AssetHelper::SetAssetsFolder((root / "pkg").string());
  Halvorn::KResourceModule::InitResourcePath();
  Halvorn::KResourceModule::UseDocFiles = false;
  auto main = Engine::GameObject::Create("Main");
  WwiseManager::Instance().Init(main->transform());
  // Loading happens here, ahead of the timed loops, so that no measured post includes it.
  for (const std::string& e : kEvents) WwiseManager::Instance().Loader().LoadSound(e);
  return WwiseManager::Instance().Initialized();
}

// Moves the engine clock by 10.0, past the 0.5 the effects last, so the frame's 10,000 posts end
// instead of piling up into the next. Callbacks are processed after the update, so that ends it
// brings about are handled in the same frame. Both benchmarks call this inside the timed region,
// so its cost is part of both figures.
void EndFrame() {
  auto& engine = AudioEngine::SoundEngine::Instance();
  engine.Update(10.0);
  engine.ProcessCallbacks();
}

void BM_Manager_PostByName(benchmark::State& state) {
  WwiseManager& m = WwiseManager::Instance();
  Engine::GameObject* se = m.ListenerSE();
  for (auto _ : state) {
    // The name is handed over on each post, so whatever the manager does to turn it into a playing
    // event is measured.
    for (int i = 0; i < kPosts; ++i) benchmark::DoNotOptimize(m.PostEvent(kEvents[i % kEvents.size()], se));
    EndFrame();
  }
}
BENCHMARK(BM_Manager_PostByName)->Unit(benchmark::kMicrosecond);

void BM_Baseline_PostById(benchmark::State& state) {
  WwiseManager& m = WwiseManager::Instance();
  auto& engine = AudioEngine::Current();
  // The same listener object as in the manager's benchmark, already turned into the id that the
  // engine takes.
  const AudioEngine::GameObjectID se = AudioEngine::Emitter::IdOf(m.ListenerSE());
  std::vector<AudioEngine::UniqueID> ids;
  // Ids are looked up once, before timing, which leaves the name lookup out of the baseline. The
  // result is used without a null check, so the loader must know every name in kEvents.
  for (const std::string& e : kEvents) ids.push_back(m.Loader().GetEvent(e)->Id);
  for (auto _ : state) {
    // Posts in the same cycle as the manager's loop, asking for the end-of-event notice but
    // passing no callback function.
    for (int i = 0; i < kPosts; ++i)
      benchmark::DoNotOptimize(engine.PostEvent(ids[i % ids.size()], se, AudioEngine::EndOfEvent, nullptr, 0));
    EndFrame();
  }
}
BENCHMARK(BM_Baseline_PostById)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Both benchmarks use the started manager and its loaded events, so a failed set-up ends the
  // program with status 1 before any of them runs.
  if (!SetUpAudio()) {
    std::fprintf(stderr, "bench_audio_post: the audio manager did not start\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The names must match the registered ones exactly. If either has no result, for instance
  // because a filter left it out, no ratio is printed. A figure above 1 means that posting through
  // the manager took longer.
  reporter.PrintRatio("10,000 posts per frame, manager by name vs stand-in by id", "BM_Manager_PostByName",
                      "BM_Baseline_PostById");
  benchmark::Shutdown();
  return 0;
}
