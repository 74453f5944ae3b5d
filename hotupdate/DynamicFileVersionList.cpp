#include "hotupdate/DynamicFileVersionList.h"

#include "core/Log.h"
#include "core/SafePath.h"
#include "hotupdate/DownloadHandlerFileRange.h"
#include "hotupdate/FileVersionList.h"
#include "resources/ResourcePath.h"
#include <charconv>
#include "hotupdate/GameVersion.h"
#include "hotupdate/WebFileDownloader.h"
#include "platform/engine/EngineLog.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr.h"
#include "resources/ResourcePath.h"

namespace Halvorn {

namespace {

constexpr size_t kPrefixLength = 11;  // "dynamicres/"

}  // namespace

std::unordered_map<std::string, FileVersion> DynamicFileVersionList::ParseVersionListText(const std::string& content,
                                                                                          const std::string& hostUrl) {
  return FileVersionList::ParseVersionListText(content, hostUrl);
}

void DynamicFileVersionList::LoadList(const std::string& hostUrl) {
  _hostUrl = FileVersionList::TrimSlashes(hostUrl);
  const ResourcePath list(VersionListFileName, false);
  std::optional<std::string> text;
  try {
    text = list.DocumentUnzipContent();
    if (!text) text = list.InAppUnzipContent();
  } catch (const std::exception& e) {
    Log::Error("{0} cannot be read: {1}", list.RelativePath, e.what());
    text.reset();
  }
  if (!text) {
    Engine::EngineLog::LogError(KResourceModule::BundlesPathRelative() + VersionListFileName + " is null");
    Remote.clear();
    RemoteVersionListContent.clear();
    return;
  }
  Remote = ParseVersionListText(*text, _hostUrl);
  RemoteVersionListContent = std::move(*text);
}

const FileVersion* DynamicFileVersionList::Find(const std::string& fileName) const {
  if (Remote.empty()) return nullptr;
  const std::string name = fileName.size() > kPrefixLength ? fileName.substr(kPrefixLength) : std::string();
  auto it = Remote.find(name);
  if (it == Remote.end()) {
    Log::Info("fileName not found in remote version list: {0}", name);
    return nullptr;
  }
  // The name becomes a path and a URL, the MD5 a part of both.
  const std::string problem = SafePath::Problem(it->second.Name);
  if (!problem.empty() || !FileDownloader::IsMd5Text(it->second.MD5)) {
    Log::Error("the dynamic version list entry {0} is refused: {1}", name,
               problem.empty() ? "its MD5 is not 32 hexadecimal digits" : "its name " + problem);
    return nullptr;
  }
  return &it->second;
}

std::optional<std::string> DynamicFileVersionList::GetFilePath(const std::string& fileName) const {
  const FileVersion* entry = Find(fileName);
  if (!entry) return std::nullopt;
  return _hostUrl + "/" + entry->Name + "." + entry->MD5;
}

std::optional<std::string> DynamicFileVersionList::GetFileMd5(const std::string& fileName) const {
  const FileVersion* entry = Find(fileName);
  if (!entry) return std::nullopt;
  return entry->MD5;
}

std::optional<int64_t> DynamicFileVersionList::GetFileSize(const std::string& fileName) const {
  const FileVersion* entry = Find(fileName);
  if (!entry) return std::nullopt;
  return entry->Size;
}

void DynamicFileVersionList::InstallResourceSource() {
  ResMgr::DynamicFiles.GetFilePath = [](const std::string& fileName) -> std::optional<std::string> {
    const auto& list = GameVersion::DynamicFileVersion;
    return list ? list->GetFilePath(fileName) : std::nullopt;
  };
  ResMgr::DynamicFiles.GetFileMd5 = [](const std::string& fileName) -> std::optional<std::string> {
    const auto& list = GameVersion::DynamicFileVersion;
    return list ? list->GetFileMd5(fileName) : std::nullopt;
  };
  ResMgr::DynamicFiles.GetFileSize = [](const std::string& fileName) -> std::optional<int64_t> {
    const auto& list = GameVersion::DynamicFileVersion;
    return list ? list->GetFileSize(fileName) : std::nullopt;
  };
  ResMgr::DynamicFiles.CreateDownloader = [] { return std::make_unique<FileDownloader::WebFileDownloader>(); };
  ResMgr::CleanHotUpdateStatus = &GameVersion::CleanHotUpdateStatus;
  ResMgr::ClearDownloadBuffers = &FileDownloader::DownloadHandlerFileRange::CachedBuffer::Clear;
}

}  // namespace Halvorn
