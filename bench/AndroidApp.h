#pragma once
// Makes the process an Android app whose packaged files are `packaged` and whose document folder
// is `documents` (created), reading packaged files only, as the benchmarks over packed bundles need.
#include <filesystem>

#include "platform/android/AssetHelper.h"
#include "platform/engine/Application.h"
#include "resources/KResourceModule.h"

namespace Halvorn::Bench {

inline void UseAndroidApp(const std::filesystem::path& packaged, const std::filesystem::path& documents) {
  using Engine::Application;
  Application::platform = Engine::RuntimePlatform::Android;
  Application::isEditor = false;
  Application::dataPath = "/data/app/com.halvorn.game/base.apk";
  Application::streamingAssetsPath = "jar:file:///data/app/com.halvorn.game/base.apk!/assets";
  Application::persistentDataPath = documents.string();
  std::filesystem::create_directories(documents);
  Android::AssetHelper::SetAssetsFolder(packaged.string());
  KResourceModule::InitResourcePath();
  KResourceModule::UseDocFiles = false;
}

}  // namespace Halvorn::Bench
