/*
 * Keeps the list of files that are fetched on demand and answers, for one resource name, its URL,
 * MD5 and size. Init loads the list and then compares it with the local copies, in that order
 * because RemoveOldFiles reads Remote; the names it returns wait in _filesToDownload until
 * DownloadDynamicFiles hands them to the resource manager. The three getters share one checked
 * lookup, Find, so they accept and refuse the same names. InstallResourceSource connects the
 * resource manager to those getters.
 */
#include "hotupdate/DynamicFileVersionList.h"

#include <filesystem>

#include "core/Log.h"
#include "core/SafePath.h"
#include "core/Util.h"
#include "hotupdate/DownloadHandlerFileRange.h"
#include "hotupdate/FileVersionList.h"
#include "hotupdate/GameVersion.h"
#include "hotupdate/WebFileDownloader.h"
#include "platform/engine/EngineLog.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr.h"
#include "resources/ResourcePath.h"

namespace Halvorn {

namespace {

// Ten letters and the slash. Find cuts by this count, so it must change together with the folder
// name.
constexpr size_t kPrefixLength = 11;  // "dynamicres/"

}  // namespace

std::unordered_map<std::string, FileVersion> DynamicFileVersionList::ParseVersionListText(const std::string& content,
                                                                                          const std::string& hostUrl) {
  return FileVersionList::ParseVersionListText(content, hostUrl);
}

void DynamicFileVersionList::LoadList(const std::string& hostUrl) {
  // GetFilePath adds its own "/" after the host, so a trailing one here would double it.
  _hostUrl = FileVersionList::TrimSlashes(hostUrl);
  const ResourcePath list(VersionListFileName, false);
  std::optional<std::string> text;
  try {
    // The packaged copy is read only when the document read returns nothing; an exception from
    // either read leads to the branch without a list.
    text = list.DocumentUnzipContent();
    if (!text) text = list.InAppUnzipContent();
  } catch (const std::exception& e) {
    Log::Error("{0} cannot be read: {1}", list.RelativePath, e.what());
    text.reset();
  }
  if (!text) {
    Engine::EngineLog::LogError(KResourceModule::BundlesPathRelative() + VersionListFileName + " is null");
    // With an empty map RemoveOldFiles visits no entry, so a missing list deletes no local file.
    Remote = Entries{};
    RemoteVersionListContent.clear();
    return;
  }
  Remote = ParseVersionListText(*text, _hostUrl);
  // Moved only after the parser, which reads the text by reference, is done with it.
  RemoteVersionListContent = std::move(*text);
}

const FileVersion* DynamicFileVersionList::Find(const std::string& fileName) const {
  if (!Remote || Remote->empty()) return nullptr;
  // Only files below the on-demand folder are fetched on demand.
  if (!ResourcePath(fileName, true).IsDynamic()) {
    Log::Info("fileName not found in remote version list: {0}", fileName);
    return nullptr;
  }
  // The list's keys lack the folder: "dynamicres/ui/a.ab" is looked up as "ui/a.ab".
  const std::string name = fileName.substr(kPrefixLength);
  auto it = Remote->find(name);
  if (it == Remote->end()) {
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
  // Points into Remote, so it is valid only until the list is loaded again or the object goes.
  return &it->second;
}

std::optional<std::string> DynamicFileVersionList::GetFilePath(const std::string& fileName) const {
  const FileVersion* entry = Find(fileName);
  if (!entry) return std::nullopt;
  // Entry "ui/a.ab" with MD5 M gives the host, then "/ui/a.ab.M". Without a host the text starts
  // with "/", which outside the Develop stage is refused below.
  std::string url = _hostUrl + "/" + entry->Name + "." + entry->MD5, why;
  if (!IsAcceptedSource(url, &why)) {
    Log::Error("the on-demand file {0} is not fetched: {1}", entry->Name, why);
    return std::nullopt;
  }
  return url;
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

std::string DynamicFileVersionList::VersionHostUrl() {
  return GameVersion::VersionHost() + "/" + Util::GetBaseVersion(GameVersion::LocalVersion.String) + "/" +
         KResourceModule::BundlesPathRelative() + "dynamicres";
}

std::string DynamicFileVersionList::VersionListUrl() {
  return VersionHostUrl() + "/" + VersionListFileName + "." + GameVersion::LocalVersion.String;
}

void DynamicFileVersionList::Init() {
  _instance = this;
  std::string host;
  try {
    // A failure here leaves the host empty but does not stop Init: the local copies can still be
    // compared with the list.
    host = VersionHostUrl();
  } catch (const std::exception& e) {
    Log::Error("the on-demand files have no CDN address: {0}", e.what());
  }
  LoadList(host);
  _filesToDownload = RemoveOldFiles();
}

bool DynamicFileVersionList::IsValidResPath(const std::string& path) const {
  // Matches anywhere in the path, not just at its start: "ui/i18n_res/a" is refused as well as
  // "i18n_res/a".
  for (const auto& excluded : _excludePaths)
    if (path.find(excluded) != std::string::npos) return false;
  return true;
}

// Walks the list rather than the folder, so local files the list does not name are left alone.
std::vector<std::string> DynamicFileVersionList::RemoveOldFiles() {
  namespace fs = std::filesystem;
  std::vector<std::string> missing;
  const std::string folder = KResourceModule::DocumentPath() + KResourceModule::BundlesPathRelative() + "dynamicres/";
  if (!Remote) return missing;
  for (const auto& [name, entry] : *Remote) {
    // Only safe names become paths; the others are never answered either.
    if (!SafePath::Problem(name).empty() || !FileDownloader::IsMd5Text(entry.MD5)) continue;
    const std::string path = folder + name;
    std::error_code ec;
    // Does not follow links: a symbolic link is seen as one and removed itself, and its target is
    // neither hashed nor deleted.
    const auto status = fs::symlink_status(path, ec);
    // The status was taken before the removal, so neither branch below applies to a folder and its
    // name ends up among the missing.
    if (fs::is_directory(status)) fs::remove_all(path, ec);
    bool right = false;
    if (fs::is_regular_file(status)) {
      try {
        // If hashing throws, the file counts as wrong and is removed like one with another MD5.
        right = Util::md5file(path) == entry.MD5;
      } catch (const std::exception& e) {
        Log::Error("Remove old file: {0} cannot be read: {1}", path, e.what());
      }
      if (!right) {
        Log::Info("Remove old file: {0}", path);
        fs::remove(path, ec);
      }
    } else if (fs::is_symlink(status)) {
      fs::remove(path, ec);
    }
    // Excluded names have had their wrong copies deleted above too; they are just not reported for
    // download.
    if (!right && IsValidResPath(name)) missing.push_back(name);
  }
  return missing;
}

void DynamicFileVersionList::DownloadDynamicFiles() {
  if (!_filesToDownload.empty()) DownloadAllFiles(_filesToDownload).Forget();
}

void DynamicFileVersionList::DownloadAllDynamicFiles() {
  if (_instance) _instance->DownloadDynamicFiles();
}

// Takes the names by value: the coroutine runs on after its caller returned and may outlive the
// list object.
Engine::Task<void> DynamicFileVersionList::DownloadAllFiles(std::vector<std::string> files) {
  int asked = 0;
  for (const auto& name : files) {
    ResMgr::Instance().DownloadDynamicFile("dynamicres/" + name, LoadQueuePriority::Low).Forget();
    // With 25 names it pauses after the 10th and the 20th request.
    if (++asked % 10 == 0) {
      try {
        co_await ResMgr::CancelAbleFrameDelay(1);
      } catch (const Engine::OperationCanceledException&) {
        co_return;  // the resource manager cancelled its loads (a restart)
      }
    }
  }
}

void DynamicFileVersionList::InstallResourceSource() {
  // The list is looked up at each call, not captured, so one created or replaced later is used
  // without installing these callbacks again.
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
  Util::Forwarding.DownloadAllDynamicFiles = &DynamicFileVersionList::DownloadAllDynamicFiles;
  ResMgr::ClearDownloadBuffers = &FileDownloader::DownloadHandlerFileRange::CachedBuffer::Clear;
}

}  // namespace Halvorn
