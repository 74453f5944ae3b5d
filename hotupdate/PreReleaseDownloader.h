#pragma once
// The coming release's files, fetched in the background into the document folder's
// "PreReleaseUpdate/" while the player plays on the current version, and moved towards their
// place when the gate orders the hot update to that release. The transfer copies them into the
// hot update's staging folder (StagedUpdate), never over installed files, so a transfer cut off
// at any point leaves the installed version whole; the hot update's comparison then finds them
// there and fetches only what differs. Main thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "hotupdate/FileVersionList.h"
#include "hotupdate/Version.h"
#include "platform/engine/Routine.h"

namespace Halvorn {

class PreReleaseDownloader {
 public:
  static constexpr const char* DirName = "PreReleaseUpdate";
  static constexpr int32_t CheckPerFrame = 40;
  static std::string DirPath();          // document folder + DirName
  static std::string VersionFilePath();  // the folder's "version.txt"
  static std::string VersionListPath();  // the folder's "version_list"

  // The gate's "preDownload"; absent or empty for none (the empty version).
  explicit PreReleaseDownloader(const std::optional<std::string>& remoteVersion);

  std::string VersionHostUrl() const;
  std::string VersionListUrl() const;
  bool NeedDownloadPreRelease(const Version& localVersion) const;
  Engine::Routine DownloadPreRelease();
  bool NeedTransfer(const Version& version, const Version& remoteVersion) const;
  // Copies every file of the folder into the staging folder; on a failed write TransferError
  // says why (the loading screen shows the disk-full tip for a full device) and the folder stays.
  Engine::Routine DoTransfer();
  static void ClearCacheDir();
  // Full paths of the folder's files, a folder's files before its sub-folders', without
  // "version.txt" and "version_list" files; links are not followed.
  static std::vector<std::string> GetAllFilesToTransfer();
  static void GetAllFiles(const std::string& dir, std::vector<std::string>& list);
  void SetLocalVersion(const std::string& content);
  void SetLocalVersionList(const std::string& content);
  Engine::Routine Prepare();
  Engine::Routine syncRemote();
  Engine::Routine genDownloadList();
  // Fetches NeedDownloadFiles in the background; *fetched is set once all arrived.
  Engine::Routine Download(std::shared_ptr<bool> fetched = nullptr);
  void addNewFile(const FileVersion& entry) { NeedDownloadFiles.push_back(entry); }
  void DelOldData(const Version& version);
  bool IsCurrentVersionFinished() const { return Local.has_value(); }

  // The disk-full errors: the device's no-space codes.
  static bool IsDiskFull(const std::error_code& ec);
  // The pre-release list reader: Url is always hostUrl + "/" + name + "." + md5.
  static FileVersionList::Entries ParseList(const std::string& content, const std::string& hostUrl,
                                            std::vector<std::string>* order = nullptr);

  Version RemoteVersion;
  Version LocalVersion;
  std::optional<FileVersionList::Entries> Local;
  FileVersionList::Entries InApp;
  std::optional<FileVersionList::Entries> Remote;
  std::string RemoteVersionListContent;
  std::vector<FileVersion> NeedDownloadFiles;
  std::string TransferError;  // why the last DoTransfer stopped; "" when it finished
  int32_t Transferred = 0;

 private:
  std::vector<std::string> remoteOrder_;
};

}  // namespace Halvorn
