/*
 * Fetches a coming release into its own folder ahead of time and later copies that folder into the
 * staging folder. The constructor reads what the folder and the package already hold. Prepare then
 * runs three steps in a fixed order: syncRemote stores an accepted list, genDownloadList turns it
 * into NeedDownloadFiles, and Download fetches those. DoTransfer works from the files on disk
 * alone, so it needs none of the lists in memory, and removes the folder after the last copy.
 */
#include "hotupdate/PreReleaseDownloader.h"

#include <filesystem>

#include "core/Log.h"
#include "core/SafePath.h"
#include "core/Util.h"
#include "hotupdate/GameVersion.h"
#include "hotupdate/HULoading.h"
#include "hotupdate/StagedUpdate.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr.h"
#include "sdk/LossTrack.h"

namespace Halvorn {

namespace {

namespace fs = std::filesystem;
using halvornsdk::LossReason;

void Step(LossReason reason) { halvornsdk::LossTrack::Add(reason, "2"); }

// The file's MD5, "" when it is missing or cannot be read.
std::string Md5Of(const std::string& path) {
  try {
    return Util::md5fileIfPresent(path).value_or("");
  } catch (const std::exception&) {
    // An empty digest differs from any non-empty listed one, so an unreadable file is fetched
    // again instead of stopping the check.
    return "";
  }
}

}  // namespace

// No separator is added, so DocumentPath must end in a slash. The result has none, and callers
// append their own.
std::string PreReleaseDownloader::DirPath() { return KResourceModule::DocumentPath() + DirName; }
std::string PreReleaseDownloader::VersionFilePath() { return DirPath() + "/" + Version::VersionFileName; }
std::string PreReleaseDownloader::VersionListPath() { return DirPath() + "/" + Version::VersionListFileName; }

FileVersionList::Entries PreReleaseDownloader::ParseList(const std::string& content, const std::string& hostUrl,
                                                         std::vector<std::string>* order) {
  std::vector<std::string> names;
  FileVersionList::Entries entries = FileVersionList::ParseOrdered(content, "", names);
  // With host "H", name "a/b" and MD5 "12ef" the Url becomes "H/a/b.12ef".
  for (auto& [name, entry] : entries) entry.Url = hostUrl + "/" + name + "." + entry.MD5;
  if (order) *order = std::move(names);
  return entries;
}

PreReleaseDownloader::PreReleaseDownloader(const std::optional<std::string>& remoteVersion)
    : RemoteVersion(remoteVersion) {
  std::error_code ec;
  if (fs::is_regular_file(VersionFilePath(), ec)) LocalVersion = Version(Util::GetFileText(VersionFilePath()));
  const std::string host = VersionHostUrl();
  // Local is set only when the whole list parses. Left empty, it makes NeedDownloadPreRelease ask
  // for the same version again.
  if (fs::is_regular_file(VersionListPath(), ec)) {
    try {
      Local = ParseList(FileVersionList::UnpackList(Util::GetFileBytes(VersionListPath())), host);
    } catch (const std::exception& e) {
      Log::Error("the pre-release list {0} cannot be read: {1}", VersionListPath(), e.what());
    }
  }
  std::string text;
  try {
    text = ResMgr::LoadAndUnzipInAppFile(FileVersionList::versionListPath());
  } catch (const std::exception& e) {
    Log::Error("the packaged version list cannot be read: {0}", e.what());
  }
  InApp = ParseList(text, host);
}

std::string PreReleaseDownloader::VersionHostUrl() const {
  return GameVersion::VersionHost() + "/" + Util::GetBaseVersion(RemoteVersion.String);
}

std::string PreReleaseDownloader::VersionListUrl() const {
  // Nothing separates the bundles path from "version_list.", so that path must bring its own
  // trailing slash.
  return VersionHostUrl() + "/" + KResourceModule::BundlesPathRelative() + "version_list." + RemoteVersion.String;
}

bool PreReleaseDownloader::NeedDownloadPreRelease(const Version& localVersion) const {
  Log::Debug("Remote {0} Local {1} .  {2}", RemoteVersion.ToString(), localVersion.ToString(), LocalVersion.ToString());
  // The parameter localVersion is the version to compare with; the field LocalVersion, one capital
  // apart, is the folder's.
  if (!(RemoteVersion > localVersion)) return false;
  // With 5 passed in and 7 remote, a folder at 6 needs the fetch, and so does one at 7 without a
  // readable list; one at 7 with its list does not.
  return RemoteVersion > LocalVersion || (RemoteVersion == LocalVersion && !RemoteVersion.isZero() && !Local);
}

bool PreReleaseDownloader::NeedTransfer(const Version& version, const Version& remoteVersion) const {
  // From 5 to an ordered 7, a folder at 6 or 7 qualifies, one at 5 or 8 does not. Local is not
  // consulted, so a partly fetched folder qualifies too.
  return LocalVersion > version && LocalVersion <= remoteVersion;
}

Engine::Routine PreReleaseDownloader::DownloadPreRelease() { co_yield Prepare(); }

Engine::Routine PreReleaseDownloader::Prepare() {
  co_yield syncRemote();
  // The routine hands back no result, so an empty Remote is how syncRemote tells that it failed.
  if (!Remote) co_return;
  co_yield genDownloadList();
  Log::Info("GameVersionList.DownloadPreRelease" + std::to_string(NeedDownloadFiles.size()));
  if (!NeedDownloadFiles.empty()) {
    // The version first and the list after the files: a fetch cut off leaves the version
    // without its list, which the next start resumes.
    SetLocalVersion(RemoteVersion.String);
    auto fetched = std::make_shared<bool>(false);
    co_yield Download(fetched);
    if (!*fetched) co_return;  // given up: the folder stays unfinished, the next start resumes it
  }
  SetLocalVersionList(RemoteVersionListContent);
}

Engine::Routine PreReleaseDownloader::syncRemote() {
  Step(LossReason::download_pre_release_version_list);
  const std::string url = VersionListUrl();
  auto fetched = std::make_shared<FileVersionList::Fetched>();
  co_yield FileVersionList::FetchList(url, fetched);
  std::string error = fetched->error;
  if (error.empty()) {
    try {
      std::string text = FileVersionList::UnpackList(fetched->body);
      std::vector<std::string> order;
      auto remote = ParseList(text, VersionHostUrl(), &order);
      if (auto why = FileVersionList::Problem(remote); !why.empty())
        throw std::runtime_error("the version list is refused: " + why);
      Step(LossReason::parse_pre_release_version_list);
      // These three are set together and only after the checks above, so genDownloadList can look
      // up each ordered name in Remote.
      Remote = std::move(remote);
      remoteOrder_ = std::move(order);
      RemoteVersionListContent = std::move(text);
      co_return;
    } catch (const std::exception& e) {
      error = e.what();
    }
  }
  // Reached for a failed fetch, an unreadable list and a refused one alike; the members keep their
  // earlier values.
  Log::Info("Get remote version list failed: {0} {1}", url, error);
}

Engine::Routine PreReleaseDownloader::genDownloadList() {
  Step(LossReason::generate_pre_release_download_list);
  const std::string doc = KResourceModule::DocumentPath(), dir = DirPath() + "/";
  int32_t checked = 0;
  for (const auto& name : remoteOrder_) {
    // Hashing is spread over frames: 100 names yield before the 1st, 41st and 81st.
    if (checked++ % CheckPerFrame == 0) co_yield nullptr;
    const FileVersion& entry = Remote->at(name);
    // The pre-release copy is hashed first, and a match there saves hashing the installed file.
    if (Md5Of(dir + name) == entry.MD5 || Md5Of(doc + name) == entry.MD5) continue;
    // A packaged file is judged by its listed MD5 alone, without reading it.
    if (auto it = InApp.find(name); it != InApp.end() && it->second.MD5 == entry.MD5) continue;
    addNewFile(entry);
  }
}

Engine::Routine PreReleaseDownloader::Download(std::shared_ptr<bool> fetched) {
  HULoading::SetLoadingTip("download_files");
  Step(LossReason::pre_release_resource_update_begin);
  co_yield FileVersionList::FetchFiles(NeedDownloadFiles, 5, nullptr, DirName, false, std::move(fetched));
  // Reported whether or not all files arrived; only the flag tells the caller that.
  Step(LossReason::pre_release_resource_update_end);
}

// The setters write to disk only. LocalVersion and Local keep what the constructor read, so a new
// object is needed to see the change.
void PreReleaseDownloader::SetLocalVersion(const std::string& content) { StagedUpdate::WriteReplacing(VersionFilePath(), content); }

void PreReleaseDownloader::SetLocalVersionList(const std::string& content) {
  // Zipped because the constructor reads it back through UnpackList.
  StagedUpdate::WriteReplacing(VersionListPath(), Util::Zip(content));
}

void PreReleaseDownloader::GetAllFiles(const std::string& dir, std::vector<std::string>& list) {
  std::error_code ec;
  // Sub-folders wait here until this folder's own files are listed. The list is appended to, never
  // cleared, which lets the recursion share it.
  std::vector<std::string> folders;
  for (const auto& item : fs::directory_iterator(dir, ec)) {
    // A link counts as neither folder nor regular file here, so it cannot lead the walk out of the
    // folder.
    const auto status = item.symlink_status(ec);
    // Only the last path part is compared, so both names are left out at every depth.
    const std::string name = item.path().filename().string();
    if (fs::is_directory(status))
      folders.push_back(item.path().string());
    else if (fs::is_regular_file(status) && name != Version::VersionFileName && name != Version::VersionListFileName)
      list.push_back(item.path().string());
  }
  for (const auto& folder : folders) GetAllFiles(folder, list);
}

std::vector<std::string> PreReleaseDownloader::GetAllFilesToTransfer() {
  std::vector<std::string> list;
  GetAllFiles(DirPath(), list);
  return list;
}

bool PreReleaseDownloader::IsDiskFull(const std::error_code& ec) {
  // Error numbers have the errno meaning only in these two categories; in another one an equal
  // number could mean something else.
  return ec.category() == std::generic_category() || ec.category() == std::system_category()
             ? ec.value() == ENOSPC || ec.value() == EDQUOT
             : false;
}

Engine::Routine PreReleaseDownloader::DoTransfer() {
  TransferError.clear();
  Transferred = 0;
  const auto files = GetAllFilesToTransfer();
  Log::Info("GameVersionList.TransferPreReleaseFiles {0}", std::to_string(files.size()));
  const std::string root = DirPath() + "/";
  const int32_t total = static_cast<int32_t>(files.size());
  for (const auto& source : files) {
    // The root's trailing slash is cut as well: "/doc/PreReleaseUpdate/a/b" gives "a/b".
    const std::string relative = source.substr(root.size());
    const auto destination = SafePath::Join(StagedUpdate::Dir(), relative);
    try {
      if (!destination) throw std::runtime_error("refused path \"" + relative + "\"");
      Log::Info(source + " " + *destination);
      StagedUpdate::WriteReplacing(*destination, Util::GetFileBytes(source));
    } catch (const fs::filesystem_error& e) {
      TransferError = e.what();
      if (IsDiskFull(e.code())) {
        HULoading::SetLoadingTip("device_disk_full");
        HULoading::SetLoadingTipUp("transfer error");
      }
    } catch (const std::exception& e) {
      TransferError = e.what();
    }
    // Stops at the first failure. Copies already staged stay, and the source folder is kept for
    // another run.
    if (!TransferError.empty()) {
      Log::Error("the pre-release transfer stopped: {0}", TransferError);
      co_return;
    }
    ++Transferred;
    HULoading::SetTransferPercent(Transferred, total);
    // 25 files yield after the 10th and the 20th.
    if (Transferred % 10 == 0) co_yield nullptr;
  }
  ClearCacheDir();
}

void PreReleaseDownloader::ClearCacheDir() {
  std::error_code ec;
  fs::remove_all(DirPath(), ec);
}

void PreReleaseDownloader::DelOldData(const Version& version) {
  // A folder at 6 goes once version 6 or later is passed in; one at 7 stays.
  if (LocalVersion <= version) ClearCacheDir();
}

}  // namespace Halvorn
