/*
 * Gives a test its own folder on disk and, through StorageEnv, the surroundings of an installed
 * Android app. StorageEnv saves the process-wide application, asset and resource settings, points
 * them at two subfolders of the test's folder, and restores them when it goes out of scope.
 * Between those points a test places files with Doc and Pkg and can check results with ReadRaw.
 * Because the settings are static, environments must not overlap, and one has to be created while
 * a test is running, as the folder is named after that test.
 */
#pragma once
// A fresh, empty folder per test under HALVORN_TEST_TMP (or the GoogleTest temp folder).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/android/AssetHelper.h"
#include "platform/engine/Application.h"
#include "resources/KResourceModule.h"

namespace Halvorn::TestSupport {

// Whatever an earlier call left in the folder is deleted, so a second call in one test needs a
// different tag to keep the first folder. Outside a running test there is no current test info to
// build the name from.
inline std::string FreshDir(const std::string& tag = "") {
  const char* env = std::getenv("HALVORN_TEST_TMP");
  // A variable that is set but empty counts as unset.
  std::filesystem::path base = env && *env ? env : ::testing::TempDir();
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name() + tag;
  // GoogleTest puts slashes into the names of parameterized tests, and each would otherwise become
  // a folder level.
  for (char& c : name)
    if (c == '/') c = '_';
  std::filesystem::path dir = base / "storage" / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

// Creates missing parent folders and replaces an existing file. The stream is a temporary, so the
// file is flushed and closed before the function returns.
inline void WriteRaw(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as empty text, so callers cannot tell it from an empty file.
inline std::string ReadRaw(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs a shell command; its exit status.
inline int Shell(const std::string& command) { return std::system(command.c_str()); }

// An Android app with its packaged files in <tmp>/pkg (reached through the asset class) and its
// document folder in <tmp>/doc; the storage paths are recomputed for it, and everything is put
// back afterwards.
class StorageEnv {
 public:
  // Members are initialized in the order of their declaration, so root is ready when doc and pkg
  // are built from it.
  StorageEnv() : root(FreshDir()), doc(root + "/doc"), pkg(root + "/pkg") {
    std::filesystem::create_directories(doc);
    std::filesystem::create_directories(pkg);
    using Engine::Application;
    Application::platform = Engine::RuntimePlatform::Android;
    Application::isEditor = false;
    Application::dataPath = "/data/app/com.halvorn.game/base.apk";
    Application::streamingAssetsPath = "jar:file:///data/app/com.halvorn.game/base.apk!/assets";
    Application::persistentDataPath = doc;
    Android::AssetHelper::SetAssetsFolder(pkg);
    // Has to follow the assignments above, because the storage paths are worked out from them. The
    // destructor keeps the same order.
    Halvorn::KResourceModule::InitResourcePath();
    Halvorn::KResourceModule::UseDocFiles = true;
  }
  ~StorageEnv() {
    using Engine::Application;
    Application::platform = saved_.platform;
    Application::isEditor = saved_.isEditor;
    Application::dataPath = saved_.dataPath;
    Application::streamingAssetsPath = saved_.streamingAssetsPath;
    Application::persistentDataPath = saved_.persistentDataPath;
    Android::AssetHelper::SetAssetsFolder(saved_.assetsFolder);
    Halvorn::KResourceModule::InitResourcePath();
    Halvorn::KResourceModule::UseDocFiles = saved_.useDocFiles;
  }
  // A copy would restore the settings in its own destructor, while the first environment is still
  // in use.
  StorageEnv(const StorageEnv&) = delete;
  StorageEnv& operator=(const StorageEnv&) = delete;

  void Doc(const std::string& rel, const std::string& bytes) const { WriteRaw(doc + "/" + rel, bytes); }
  void Pkg(const std::string& rel, const std::string& bytes) const { WriteRaw(pkg + "/" + rel, bytes); }

  const std::string root, doc, pkg;

 private:
  // The default initializers record the current settings. They run before the constructor's body,
  // so they see the values from before it changes anything.
  struct Saved {
    Engine::RuntimePlatform platform = Engine::Application::platform;
    bool isEditor = Engine::Application::isEditor;
    std::string dataPath = Engine::Application::dataPath;
    std::string streamingAssetsPath = Engine::Application::streamingAssetsPath;
    std::string persistentDataPath = Engine::Application::persistentDataPath;
    std::string assetsFolder = Android::AssetHelper::AssetsFolder();
    bool useDocFiles = Halvorn::KResourceModule::UseDocFiles;
  } saved_;
};

}  // namespace Halvorn::TestSupport
