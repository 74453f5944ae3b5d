#pragma once
// For targets whose parser reads a packaged file: the process as an Android app whose packaged
// files live in a scratch folder, so each input is written there and read back as the app would.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/android/AssetHelper.h"
#include "platform/engine/Application.h"
#include "resources/KResourceModule.h"

namespace Fuzz {

class App {
 public:
  // Once per process; the folder is removed at exit.
  static App& Get() {
    static App app;
    return app;
  }
  // Writes `bytes` as the packaged file `relPath`.
  void Package(const std::string& relPath, std::string_view bytes) const {
    const auto path = root_ / "pkg" / relPath;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // A file in the scratch folder (gone with it at exit), for a store the target opens.
  std::string Path(const std::string& name) const { return (root_ / name).string(); }
  ~App() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

 private:
  App() : root_(std::filesystem::temp_directory_path() / ("halvorn-fuzz-" + std::to_string(::getpid()))) {
    using Engine::Application;
    std::filesystem::create_directories(root_ / "pkg");
    std::filesystem::create_directories(root_ / "doc");
    Application::platform = Engine::RuntimePlatform::Android;
    Application::isEditor = false;
    Application::dataPath = "/data/app/com.halvorn.game/base.apk";
    Application::streamingAssetsPath = "jar:file:///data/app/com.halvorn.game/base.apk!/assets";
    Application::persistentDataPath = (root_ / "doc").string();
    Android::AssetHelper::SetAssetsFolder((root_ / "pkg").string());
    Halvorn::KResourceModule::InitResourcePath();
    Halvorn::KResourceModule::UseDocFiles = false;
  }
  std::filesystem::path root_;
};

}  // namespace Fuzz
