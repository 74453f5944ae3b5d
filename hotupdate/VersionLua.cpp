// Lua surface of Version, FileVersion, FileVersionList and GameVersion's addresses and files.
#include "hotupdate/FileVersionList.h"
#include "hotupdate/GameVersion.h"
#include "hotupdate/HotUpdateLua.h"
#include "hotupdate/Version.h"
#include "platform/lua/Class.h"

namespace Halvorn {

namespace {

// Entries by name as a Lua table of FileVersion values.
std::map<std::string, FileVersion> Sorted(std::unordered_map<std::string, FileVersion> entries) {
  return {std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end())};
}

const std::string versionFileName = Version::VersionFileName, versionListFileName = Version::VersionListFileName,
                  transferedVersionFileName = Version::TransferedVersionFileName;

}  // namespace

void RegisterVersionLua() {
  Lua::Class<Version>("Halvorn.Version")
      .Constructor<>()
      .Constructor<std::optional<std::string>>()
      .Field("String", &Version::String)
      .Field("Main", &Version::Main)
      .Field("Sub", &Version::Sub)
      .Field("Fix", &Version::Fix)
      .StaticField("VersionFileName", &versionFileName)
      .StaticField("VersionListFileName", &versionListFileName)
      .StaticField("TransferedVersionFileName", &transferedVersionFileName)
      .Method("ToString", &Version::ToString)
      .Property("isZero", &Version::isZero)
      .StaticMethod("GetLocalVersion", &Version::GetLocalVersion)
      .StaticMethod("GetInAppVersion", &Version::GetInAppVersion)
      .MetaMethod("__eq", [](const Version& a, const Version& b) { return a == b; })
      .MetaMethod("__lt", [](const Version& a, const Version& b) { return a < b; })
      .MetaMethod("__le", [](const Version& a, const Version& b) { return a <= b; })
      .MetaMethod("__tostring", &Version::ToString);

  Lua::Class<FileVersion>("Halvorn.FileVersion")
      .Constructor<>()
      .Field("Name", &FileVersion::Name)
      .Field("Url", &FileVersion::Url)
      .Field("MD5", &FileVersion::MD5)
      .Field("Size", &FileVersion::Size)
      .Field("Priority", &FileVersion::Priority);

  Lua::Class<FileVersionList>("Halvorn.FileVersionList")
      .StaticMethod("ParseVersionListText", [](const std::string& content, std::optional<std::string> host) {
        return Sorted(FileVersionList::ParseVersionListText(content, host.value_or("")));
      })
      .StaticMethod("parse", [](std::optional<std::string> host, const std::string& content) {
        return Sorted(FileVersionList::ParseVersionListText(content, host.value_or("")));
      })
      .StaticProperty("versionListPath", &FileVersionList::versionListPath);

  using GV = GameVersion;
  Lua::Class<GameVersion>("Halvorn.GameVersion")
      .StaticField("LocalVersion", &GV::LocalVersion)
      .StaticField("RemoteVersion", &GV::RemoteVersion)
      .StaticField("Country", &GV::Country)
      .StaticMethod("IsWindows", &GV::IsWindows)
      .StaticMethod("VersionHost", &GV::VersionHost)
      .StaticMethod("VersionHostUrl", &GV::VersionHostUrl)
      .StaticMethod("VersionListUrl", &GV::VersionListUrl)
      .StaticMethod("VersionListUrlForCdn", &GV::VersionListUrlForCdn)
      .StaticMethod("DynamicResVersion", &GV::DynamicResVersion)
      .StaticMethod("versionListPath", &GV::versionListPath)
      .StaticMethod("SetLocalVersion", &GV::SetLocalVersion)
      .StaticMethod("SetLocalVersionList", &GV::SetLocalVersionList)
      .StaticMethod("saveVersionInfo", &GV::saveVersionInfo)
      .StaticMethod("setTransferVersion", &GV::setTransferVersion);
}

}  // namespace Halvorn
