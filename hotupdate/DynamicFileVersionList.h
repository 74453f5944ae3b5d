#pragma once
// The version list of the on-demand files ("dynamicres_version_list": lines "name=md5=size",
// gzip-compressed, a copy in the document folder winning over the packaged one) and the two
// questions the resource manager asks of it: a file's URL on the update server and its MD5.
// Entries whose name could leave the on-demand folder, or whose MD5 is not 32 hexadecimal
// digits, are never answered. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/Task.h"

#include "hotupdate/FileVersion.h"
#include "hotupdate/FileVersionList.h"

namespace Halvorn {

// Of its base it uses Remote (empty, not absent, once Init found no list) and
// RemoteVersionListContent.
class DynamicFileVersionList : public FileVersionList {
 public:
  explicit DynamicFileVersionList(std::string downloadDir = "", bool compareHotUpdatedFiles = false)
      : FileVersionList(std::move(downloadDir), compareHotUpdatedFiles) {}

  static constexpr const char* VersionListFileName = "dynamicres_version_list";

  // The list reader of FileVersionList.
  static std::unordered_map<std::string, FileVersion> ParseVersionListText(const std::string& content,
                                                                           const std::string& hostUrl);

  // Reads the list, the document copy when there is one, else the packaged one; the files are
  // served below hostUrl. Without either copy the list stays empty (engine error log).
  void LoadList(const std::string& hostUrl);
  // What the update check runs on entering the game: the list, served below VersionHostUrl(),
  // then RemoveOldFiles, whose result is what DownloadDynamicFiles fetches.
  void Init();
  // GameVersion::VersionHost() + "/" + the installed version's first two parts + "/" +
  // BundlesPathRelative + "dynamicres".
  static std::string VersionHostUrl();
  // VersionHostUrl() + "/dynamicres_version_list." + the installed version.
  static std::string VersionListUrl();
  // The instance that ran Init last (none once it is gone).
  static inline DynamicFileVersionList* _instance = nullptr;
  ~DynamicFileVersionList() override {
    if (_instance == this) _instance = nullptr;
  }
  // Deletes local copies whose MD5 is not the list's (a folder in a file's place too); the names
  // without a right local copy, less those IsValidResPath refuses.
  std::vector<std::string> RemoveOldFiles();
  // False for names containing one of _excludePaths: those are fetched only on demand.
  bool IsValidResPath(const std::string& path) const;
  // Queues the download of every file RemoveOldFiles listed, without waiting for them.
  void DownloadDynamicFiles();
  // The handler of Util.DownloadAllDynamicFiles: the list that ran Init last.
  static void DownloadAllDynamicFiles();
  // Asks the resource manager to download "dynamicres/" + each name at Low priority (its
  // on-demand download item, so a file needs no bundle record), ten a frame; ends
  // early when the resource manager cancels its loads.
  static Engine::Task<void> DownloadAllFiles(std::vector<std::string> files);
  // `fileName` begins with "dynamicres/"; outside the Develop stage a plain-HTTP URL is refused., which is cut off before the lookup. None when no list
  // is loaded; for a name it does not know, the Info line "fileName not found in remote version
  // list: {0}" and none.
  std::optional<std::string> GetFilePath(const std::string& fileName) const;
  std::optional<std::string> GetFileMd5(const std::string& fileName) const;
  std::optional<int64_t> GetFileSize(const std::string& fileName) const;

  // Points the resource manager's on-demand downloads at GameVersion::DynamicFileVersion and
  // the web file downloader, its manifest fallback at GameVersion::CleanHotUpdateStatus, and its
  // disposal at the download buffer pool.
  // Once, at start-up.
  static void InstallResourceSource();

  std::vector<std::string> _excludePaths = {"olleysprite_new", "i18n_res", "soundbanks"};
  std::vector<std::string> _filesToDownload;

 private:
  // The entry of a file, checked; none (logged) when unknown or unsafe.
  const FileVersion* Find(const std::string& fileName) const;
  std::string _hostUrl;
};

}  // namespace Halvorn
