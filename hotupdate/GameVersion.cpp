#include "hotupdate/GameVersion.h"

#include <exception>
#include <filesystem>

#include "core/AppEntry.h"
#include "core/Log.h"
#include "core/ValueText.h"
#include "hotupdate/HULoading.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr.h"

namespace Halvorn {

void GameVersion::CheckUpdate() {
  ++checkCount_;
  HULoading::Open();
  IsFirstCheck = false;
  if (auto* app = AppEntry::Current()) app->GotoGame();
}

void GameVersion::CleanHotUpdateStatus() {
  try {
    const std::string version = ResMgr::LoadInAppFileBytes(ResMgr::VersionFileName);
    ResMgr::WriteDocFile("transfered_version.txt", ValueText::Trim(version));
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
