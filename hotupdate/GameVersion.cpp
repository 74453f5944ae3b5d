#include "hotupdate/GameVersion.h"

#include <cctype>
#include <exception>
#include <filesystem>

#include "core/AppEntry.h"
#include "core/Log.h"
#include "core/Util.h"
#include "core/ValueText.h"
#include "hotupdate/DynamicFileVersionList.h"
#include "hotupdate/FileVersionList.h"
#include "hotupdate/GateConfig.h"
#include "hotupdate/HULoading.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr.h"

namespace Halvorn {

void GameVersion::CheckUpdate() {
  ++checkCount_;
  HULoading::Open();
  IsFirstCheck = false;
  // Entering the game: the on-demand files' list, which the resource side asks for URLs and MD5s.
  LocalVersion = Version::GetLocalVersion();
  DynamicFileVersion = std::make_shared<DynamicFileVersionList>();
  DynamicFileVersion->Init();
  if (auto* app = AppEntry::Current()) app->GotoGame();
}

bool GameVersion::IsWindows() {
  if (!isWindows_) isWindows_ = Util::GetPlayformStr() == "WINDOWS";
  return isWindows_;
}

std::string GameVersion::VersionHost() {
  if (!IsWindows()) return GateConfig::HotUpdateUrl();
  std::string stage = GateConfig::GetStage();
  for (char& ch : stage) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return GateConfig::RawGet("WindowsHotupdateUrl").value_or("") + "/" + stage;
}

std::string GameVersion::VersionHostUrl() { return VersionHost() + "/" + Util::GetBaseVersion(RemoteVersion.String); }

std::string GameVersion::VersionListUrl() {
  return VersionHostUrl() + "/" + KResourceModule::BundlesPathRelative() + "version_list." + RemoteVersion.String;
}

std::string GameVersion::VersionListUrlForCdn(const std::string& cdnDir) {
  return cdnDir + "/" + Util::GetBaseVersion(RemoteVersion.String) + "/" + KResourceModule::BundlesPathRelative() +
         "version_list." + RemoteVersion.String;
}

std::string GameVersion::versionListPath() { return FileVersionList::versionListPath(); }

void GameVersion::SetLocalVersion(const std::string& content) {
  Util::WriteTextFile(KResourceModule::DocumentPath() + Version::VersionFileName, content, false);
}

void GameVersion::SetLocalVersionList(const std::string& content) {
  ResMgr::WriteDocFile(versionListPath(), Util::Zip(content));
}

void GameVersion::saveVersionInfo(const std::string& versionList) {
  SetLocalVersionList(versionList);
  SetLocalVersion(RemoteVersion.String);
}

void GameVersion::setTransferVersion() {
  const std::string version = ResMgr::LoadInAppFileBytes(Version::VersionFileName);
  Util::WriteTextFile(KResourceModule::DocumentPath() + Version::TransferedVersionFileName,
                      std::string(ValueText::Trim(version)), false);
  SetLocalVersion(version);
}

void GameVersion::CleanHotUpdateStatus() {
  try {
    setTransferVersion();
  } catch (const std::exception& e) {
    Log::Error("CleanHotUpdateStatus: {0}", e.what());
  }
  std::error_code ec;
  const std::filesystem::path list = std::filesystem::path(KResourceModule::DocumentPath()) / versionListPath();
  std::filesystem::remove(list, ec);
}

}  // namespace Halvorn
