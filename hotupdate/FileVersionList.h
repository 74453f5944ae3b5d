#pragma once
// The version-list text ("name=md5=size" lines, stored gzip-compressed) read and written, the
// check that makes a downloaded list safe to turn into paths and URLs, and the comparison of the
// announced version's list with what the device holds, then the download of what differs.
//
// Two modes: a hot update ("" as downloadDir) gathers the new files in StagedUpdate's folder,
// which StagedUpdate::Install moves into place once all are there; a pre-download
// ("PreHotUpdate") fetches them into that folder while the game runs. The comparison yields a
// frame every CheckPerFrame entries. Main thread; one object per flow.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "hotupdate/FileVersion.h"
#include "platform/engine/Routine.h"

namespace Halvorn {

class Downloader;

class FileVersionList {
 public:
  using Entries = std::unordered_map<std::string, FileVersion>;
  static constexpr int32_t CheckPerFrame = 40;
  static constexpr const char* PreHotUpdateDirName = "PreHotUpdate";
  // The most bytes a version list may have, packed and unpacked.
  static constexpr uint64_t MaxListBytes = 64ull << 20;

  explicit FileVersionList(std::string downloadDir = "", bool compareHotUpdatedFiles = false);
  virtual ~FileVersionList() = default;

  // initLocal, then syncRemote and genDownloadList to their ends.
  virtual Engine::Routine Prepare();
  // InApp: the packaged list, served below GameVersion::VersionHostUrl().
  void initLocal();
  // Fetches the announced version's list; a failure asks the player to retry (next CDN in
  // production) until a list arrives, or ends with Remote absent when no screen can ask.
  Engine::Routine syncRemote();
  // Fills NeedDownloadFiles and AllDownloadFiles from Remote.
  Engine::Routine genDownloadList();
  // False when the document folder holds no file at relpath; otherwise true, the entry queued
  // for download when the file's MD5 differs (a file that cannot be read differs), or, for a
  // right copy in the staging folder, kept for the install.
  bool checkFileMD5(const std::string& relpath, const FileVersion& remoteFile);
  void addNewFile(const FileVersion& remoteFile);
  // Downloads NeedDownloadFiles into the staging folder, every file checked against its MD5;
  // files still failing after the batch's rounds ask the player to retry.
  Engine::Routine Download(std::function<void(Downloader&)> onProgress, std::function<void()> onFinish,
                           int32_t maxDownloadTasks);
  // Runs download batches until every file arrived (then *fetched is set): after a batch that
  // still failed, the player is asked to retry when askPlayer and the screen is open, else it
  // waits 5 s. A background fetch (not askPlayer) gives up after MaxBackgroundJobs batches.
  static constexpr int32_t MaxBackgroundJobs = 3;
  static Engine::Routine FetchFiles(std::vector<FileVersion> files, int32_t maxDownloadTasks,
                                    std::function<void(Downloader&)> onProgress, std::string writePrefix, bool askPlayer,
                                    std::shared_ptr<bool> fetched = nullptr);
  // Whether the list has files to download.
  bool HasFilesToDownload() const { return !NeedDownloadFiles.empty(); }
  // The folder below the document folder that receives the files: downloadDir, or the hot
  // update's staging folder.
  std::string StageDir() const;
  // Names of AllDownloadFiles.
  std::vector<std::string> AllDownloadNames() const;

  // Whether lists and files may come from `url`: HTTPS always, plain HTTP only in the Develop
  // stage; `why` says what was refused.
  static bool IsAcceptedSource(const std::string& url, std::string* why = nullptr);
  // A GET of a list (10 s, bounded): the body, or why it failed; refused outside the accepted
  // sources.
  struct Fetched {
    std::string error, body;
    int64_t status = 0;
  };
  static Engine::Routine FetchList(std::string url, std::shared_ptr<Fetched> out);
  // A gzip list body as text, refused (std::runtime_error) past MaxListBytes.
  static std::string UnpackList(const std::string& gzipBytes);
  // The entries of a list text: ParseVersionListText, and the names in the order of the text.
  static Entries ParseOrdered(const std::string& content, const std::string& hostUrl, std::vector<std::string>& order);

  Entries InApp;
  std::optional<Entries> Remote;
  std::string RemoteVersionListContent;
  std::vector<FileVersion> NeedDownloadFiles;
  std::vector<FileVersion> AllDownloadFiles;
  bool CompareHotUpdatedFiles = false;
  std::string downloadDir;
  // Why the last remote-list request failed ("" after a success).
  std::string Error;

  // Entries by name: one per line of three "="-separated fields (white space around the size is
  // accepted; a non-numeric size skips the line); empty lines are skipped, other lines skipped
  // with the Info line "Invalid file info: " and their first field. Each URL is hostUrl (without
  // trailing "/") + "/" + name + "." + md5, or name + "." + md5 without a host.
  static std::unordered_map<std::string, FileVersion> ParseVersionListText(const std::string& content,
                                                                           const std::string& hostUrl);
  static std::unordered_map<std::string, FileVersion> parse(const std::string& hostUrl, const std::string& content) {
    return ParseVersionListText(content, hostUrl);
  }
  // The list text of entries, sorted by name (so equal lists give equal bytes).
  static std::string ToText(const std::vector<FileVersion>& entries);
  // gzip (level 6) of ToText, and back; an empty or absent blob is the empty list.
  static std::string Write(const std::vector<FileVersion>& entries);
  static std::unordered_map<std::string, FileVersion> Read(const std::string& gzipBytes, const std::string& hostUrl);

  // Why a list from outside may not become files: the first entry whose name is no safe relative
  // path (empty, absolute, "..", NUL, backslash) or whose MD5 is not 32 hexadecimal digits; ""
  // when every entry is fine. A name of the update's own files and folders (the version files,
  // the stored list, the install journal, the staging and pre-download folders) is refused too,
  // since installing it would overwrite or delete the update's state. A list with one such entry
  // is refused as a whole.
  template <class List>
  static std::string Problem(const List& entries);

  static bool IsReservedName(const std::string& name);

  // A host URL without its trailing "/" characters.
  static std::string TrimSlashes(std::string url);
  // BundlesPathRelative + "version_list".
  static std::string versionListPath();

 protected:
  std::vector<std::string> remoteOrder_;

 private:
  static std::string EntryProblem(const FileVersion& entry);
};

template <class List>
std::string FileVersionList::Problem(const List& entries) {
  for (const auto& item : entries) {
    const FileVersion* entry;
    if constexpr (requires { item.second; })
      entry = &item.second;
    else
      entry = &item;
    if (auto why = EntryProblem(*entry); !why.empty()) return why;
  }
  return "";
}

}  // namespace Halvorn
