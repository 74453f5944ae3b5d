/*
 * Gives the SDK tests a clean process state. Packaged files and the preference store live in a
 * temporary folder of this process, and small helpers write the channel file, the stage and other
 * packaged content. SetUp points the engine at that folder, opens an empty store, writes the
 * default files and then resets the scripted SDK and the statics; TearDown closes the store again.
 */
#include "sdk/test/SdkFixture.h"

#include <openssl/evp.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/Log.h"
#include "net/NetAnalytics.h"
#include "platform/android/AssetHelper.h"
#include "platform/android/CrashReport.h"
#include "platform/engine/Application.h"
#include "platform/engine/PlayerPrefs.h"
#include "resources/KResourceModule.h"
#include "sdk/AFHostProcess.h"
#include "sdk/AFLoginProcess.h"
#include "sdk/CustomHead.h"
#include "sdk/HVCustomServiceModule.h"
#include "sdk/InitSdk.h"
#include "sdk/SdkConfig.h"
#include "sdk/UserDataCenterModule.h"

namespace halvornsdk::test {

namespace fs = std::filesystem;

namespace {
fs::path Root() {
  // The lambda runs once per process, so the folder is emptied on first use and shared by the
  // tests that follow. The process id keeps test programs running side by side apart.
  static const fs::path root = [] {
    const char* env = std::getenv("HALVORN_TEST_TMP");
    // A variable that is set but empty counts as unset.
    fs::path base = env && *env ? env : ::testing::TempDir();
    fs::path r = base / ("sdk-" + std::to_string(::getpid()));
    fs::remove_all(r);
    fs::create_directories(r / "packaged");
    fs::create_directories(r / "data");
    return r;
  }();
  return root;
}
}  // namespace

const std::string& PackagedDir() {
  static const std::string dir = (Root() / "packaged").string();
  return dir;
}

// Passing no bytes deletes the file, and removing one that does not exist is not an error.
void WritePackaged(const std::string& relPath, const std::optional<std::string>& bytes) {
  const fs::path p = fs::path(PackagedDir()) / relPath;
  if (!bytes) {
    fs::remove(p);
    return;
  }
  fs::create_directories(p.parent_path());
  // The temporary stream is closed at the end of the statement, so the bytes can be read as soon
  // as this returns.
  std::ofstream(p, std::ios::binary) << *bytes;
}

std::string Base64(const std::string& bytes) {
  // Four characters for every started group of three bytes, plus one for the terminating zero that
  // EVP_EncodeBlock writes. Four bytes need 4 * 2 + 1 = 9; the call returns 8, and the resize cuts
  // off the zero.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

void WriteChannel(const std::optional<std::string>& json) {
  WritePackaged(SdkConfig::configFileName, json ? std::optional(Base64(*json)) : std::nullopt);
  // Resets the config after the file has changed, so that values from the previous channel file
  // are not kept.
  SdkConfig::ResetForTests();
}

void SetProduction(bool production) { WritePackaged("stage", production ? "Production" : "Develop"); }

void SdkFixture::SetUp() {
  Engine::FrameDriver::Reset();
  Android::AssetHelper::SetAssetsFolder(PackagedDir());
  Engine::Application::dataPath = PackagedDir();
  Engine::Application::streamingAssetsPath = "jar:file://" + PackagedDir() + "!/assets";
  Engine::Application::persistentDataPath = (Root() / "data").string();
  Halvorn::KResourceModule::Instance(false);
  // The store is closed before its file is removed and opened anew, which leaves no entry from the
  // previous test.
  Engine::PlayerPrefs::Close();
  fs::remove(Root() / "prefs.sqlite");
  Engine::PlayerPrefs::Open((Root() / "prefs.sqlite").string());
  WritePackaged("version.txt", "1.0.0");
  SetProduction(false);
  WriteChannel(std::nullopt);
  sdk = Android::ScriptedNativeSdk::Shared();
  sdk->Reset();
  Android::CrashReport::Reset();
  AFLoginProcess::Reset();
  AFHostProcess::HostTag = nullptr;
  InitSdk::IsPreReleaseBuild = nullptr;
  InitSdk::IsWhiteDevice = nullptr;
  InitSdk::IsSdkInited = false;
  InitSdk::_webAppId = 0;
  // Assigned in place, so code holding a reference to the module sees the fresh one. The store has
  // been replaced by then.
  InitSdk::UserDataCenter() = UserDataCenterModule();
  InitSdk::CustomServiceModule() = HVCustomServiceModule();
  CustomHead::CleanCachedTextures();
  // These hooks are statics, so one installed by an earlier test would otherwise still be called.
  Halvorn::NetAnalytics::AFTrackPostState = nullptr;
  Halvorn::NetAnalytics::AFTrackSocketState = nullptr;
  Halvorn::NetAnalytics::AFTrackDownloadState = nullptr;
  Halvorn::NetAnalytics::AFTrackNetworkError = nullptr;
  Halvorn::NetAnalytics::AFTrackSocketError = nullptr;
  Halvorn::Log::LogLevel = Halvorn::LogLevel::Debug;  // the SDK's traces are Debug lines
}

void SdkFixture::TearDown() {
  Engine::FrameDriver::Reset();
  Halvorn::Log::LogLevel = Halvorn::LogLevel::Info;
  Engine::PlayerPrefs::Close();
}

std::vector<std::string> SdkFixture::CallsTo(const std::string& method) const {
  std::vector<std::string> out;
  for (const auto& c : sdk->CallsTo(method)) out.push_back(c.ArgsText());
  return out;
}

}  // namespace halvornsdk::test
