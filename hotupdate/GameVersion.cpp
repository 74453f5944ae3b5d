#include "hotupdate/GameVersion.h"

#include <exception>
#include <filesystem>

#include "app/AppEntry.h"
#include "app/Log.h"
#include "hotupdate/HULoading.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr.h"

namespace Halvorn {

namespace {
std::string Trimmed(const std::string& text) {
  const char* blank = " \t\r\n";
  const size_t first = text.find_first_not_of(blank);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blank) - first + 1);
}
}  // namespace

void GameVersion::CheckUpdate() {
  ++checkCount_;
  HULoading::Open();
  IsFirstCheck = false;
  if (auto* app = AppEntry::Current()) app->GotoGame();
}

void GameVersion::CleanHotUpdateStatus() {
  try {
    const std::string version = ResMgr::LoadInAppFileBytes(ResMgr::VersionFileName);
    ResMgr::WriteDocFile("transfered_version.txt", Trimmed(version));
    ResMgr::WriteDocFile(ResMgr::VersionFileName, version);
  } catch (const std::exception& e) {
    Log::Error("CleanHotUpdateStatus: {0}", e.what());
  }
  std::error_code ec;
  const std::filesystem::path list =
      std::filesystem::path(KResourceModule::DocumentPath()) / (KResourceModule::BundlesPathRelative() + "version_list");
  std::filesystem::remove(list, ec);
}

}  // namespace Halvorn
