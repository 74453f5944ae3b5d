/*
 * Reads and writes version lists and carries out the update they describe. Prepare loads the
 * packaged list, fetches the announced one and compares it with the files on the device, in that
 * order because the comparison uses both lists; Download then fetches what the comparison put in
 * NeedDownloadFiles. The fetched list is checked as a whole before it is stored in Remote, and the
 * later steps turn its names into paths without another check. Network waits and the long
 * comparison are routines that yield, so frames go on meanwhile.
 */
#include "hotupdate/FileVersionList.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <mutex>

#include "core/Log.h"
#include "core/SafePath.h"
#include "core/Util.h"
#include "core/ValueText.h"
#include "hotupdate/Downloader.h"
#include "hotupdate/GameVersion.h"
#include "hotupdate/GateConfig.h"
#include "hotupdate/HULoading.h"
#include "hotupdate/PreReleaseDownloader.h"
#include "hotupdate/StagedUpdate.h"
#include "hotupdate/Version.h"
#include "hotupdate/WebFileDownloader.h"
#include "net/ConnState.h"
#include "net/NetworkManager.h"
#include "platform/net/WebRequest.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr.h"
#include "sdk/InitSdk.h"
#include "sdk/LossTrack.h"

namespace Halvorn {

std::string FileVersionList::TrimSlashes(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

std::unordered_map<std::string, FileVersion> FileVersionList::ParseVersionListText(const std::string& content,
                                                                                   const std::string& hostUrl) {
  const std::string host = TrimSlashes(hostUrl);
  std::unordered_map<std::string, FileVersion> entries;
  size_t start = 0;
  // A last line without a newline is still read: for "a=M=5" the end is 5, the next start is 6,
  // and the loop stops.
  while (start <= content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    const std::string_view line(content.data() + start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    const size_t first = line.find('=');
    // Without a first "=" this stays npos, so the line fails the test for three fields.
    const size_t second = first == std::string_view::npos ? first : line.find('=', first + 1);
    // Exactly two "=" are needed: both "a=M" and "a=M=5=6" are skipped.
    const bool three = second != std::string_view::npos && line.find('=', second + 1) == std::string_view::npos;
    int64_t size = 0;  // an empty size is 0
    bool sized = false;
    if (three) {
      // Digits only: no sign, so neither "-5" nor "-0" is a size.
      const std::string_view text = ValueText::Trim(line.substr(second + 1));
      uint64_t digits = 0;
      const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), digits);
      // The number must fill the whole field and fit a signed 64-bit value: "12x" stops early, and
      // 9223372036854775808 fits the unsigned type but is one too large.
      sized = text.empty() || (ec == std::errc() && ptr == text.data() + text.size() &&
                               digits <= static_cast<uint64_t>(INT64_MAX));
      size = sized ? static_cast<int64_t>(digits) : 0;
    }
    if (!three || !sized) {
      Log::Info("Invalid file info: " + std::string(line.substr(0, first)));
      continue;
    }
    FileVersion entry;
    // Name and MD5 are taken as they stand. Whoever turns them into a path or URL has to check
    // them first, as syncRemote does through Problem.
    entry.Name = std::string(line.substr(0, first));
    entry.MD5 = std::string(line.substr(first + 1, second - first - 1));
    entry.Size = size;
    entry.Url = (host.empty() ? "" : host + "/") + entry.Name + "." + entry.MD5;
    entries[entry.Name] = std::move(entry);  // a repeated name: the later line wins
  }
  return entries;
}

std::string FileVersionList::ToText(const std::vector<FileVersion>& entries) {
  std::vector<const FileVersion*> sorted;
  for (const auto& e : entries) sorted.push_back(&e);
  // Sorts pointers, so no entry is copied and the caller's vector keeps its order.
  std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->Name < b->Name; });
  std::string text;
  for (const FileVersion* e : sorted) text += e->Name + "=" + e->MD5 + "=" + std::to_string(e->Size) + "\n";
  return text;
}

std::string FileVersionList::Write(const std::vector<FileVersion>& entries) { return Util::Zip(ToText(entries)); }

std::unordered_map<std::string, FileVersion> FileVersionList::Read(const std::string& gzipBytes,
                                                                   const std::string& hostUrl) {
  if (gzipBytes.empty()) return {};
  return ParseVersionListText(Util::Unzip(gzipBytes), hostUrl);
}

// The files are matched by their whole name, the folders together with everything below them.
bool FileVersionList::IsReservedName(const std::string& name) {
  for (const char* file : {Version::VersionFileName, Version::TransferedVersionFileName, StagedUpdate::JournalFileName})
    if (name == file) return true;
  if (name == versionListPath()) return true;
  for (const char* dir : {StagedUpdate::DirName, PreHotUpdateDirName, PreReleaseDownloader::DirName}) {
    const std::string folder = dir;
    // The "/" in the comparison keeps similar names free: "PreHotUpdate/a" is reserved,
    // "PreHotUpdate2/a" is not.
    if (name == folder || name.compare(0, folder.size() + 1, folder + "/") == 0) return true;
  }
  return false;
}

// Returns the first reason found, so an entry with both a bad name and a bad MD5 is reported for
// its name.
std::string FileVersionList::EntryProblem(const FileVersion& entry) {
  if (auto why = SafePath::Problem(entry.Name); !why.empty()) return "\"" + entry.Name + "\": " + why;
  if (IsReservedName(entry.Name)) return "\"" + entry.Name + "\": a file of the update itself";
  if (!FileDownloader::IsMd5Text(entry.MD5)) return "\"" + entry.Name + "\": \"" + entry.MD5 + "\" is not an MD5";
  return "";
}

std::string FileVersionList::versionListPath() {
  return KResourceModule::BundlesPathRelative() + "version_list";
}

}  // namespace Halvorn

// --- The comparison and the download ---

namespace Halvorn {

namespace {

namespace fs = std::filesystem;
using halvornsdk::LossReason;

void Step(LossReason reason) { halvornsdk::LossTrack::Add(reason, "2"); }

// A text shorter than the prefix compares unequal, so it needs no length check.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

FileVersionList::FileVersionList(std::string downloadDir, bool compareHotUpdatedFiles)
    : CompareHotUpdatedFiles(compareHotUpdatedFiles), downloadDir(std::move(downloadDir)) {}

std::string FileVersionList::StageDir() const { return downloadDir.empty() ? StagedUpdate::DirName : downloadDir; }

std::vector<std::string> FileVersionList::AllDownloadNames() const {
  std::vector<std::string> names;
  for (const auto& f : AllDownloadFiles) names.push_back(f.Name);
  return names;
}

bool FileVersionList::IsAcceptedSource(const std::string& url, std::string* why) {
  // Decided before the stage is read, so HTTPS does not depend on the configuration. The match is
  // case-sensitive; other spellings of the scheme fall to the stage test.
  if (StartsWith(url, "https://")) return true;
  std::string stage;
  try {
    stage = GateConfig::GetStage();
  } catch (const std::exception&) {
    stage = GateConfig::Stage;  // the packaged "stage" was read before config.json failed
  }
  if (stage == "Develop") return true;
  if (why) *why = "refused " + url + ": outside the Develop stage lists and files only come over HTTPS";
  return false;
}

std::string FileVersionList::UnpackList(const std::string& gzipBytes) {
  // The bound is 64 << 20 = 67108864 bytes. It is passed to the unpacking as well, because a small
  // gzip body can expand to many times its size.
  if (gzipBytes.size() > MaxListBytes) throw std::runtime_error("the version list is larger than its bound");
  return Util::UnzipBytes(gzipBytes, MaxListBytes);
}

FileVersionList::Entries FileVersionList::ParseOrdered(const std::string& content, const std::string& hostUrl,
                                                       std::vector<std::string>& order) {
  // The map has no order, so the text is walked a second time for the names.
  Entries entries = ParseVersionListText(content, hostUrl);
  order.clear();
  std::unordered_map<std::string, bool> seen;
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    // On a line without "=" the search runs on into later lines or finds nothing; the minimum then
    // keeps the name within its own line.
    const std::string name = content.substr(start, std::min(content.find('=', start), end) - start);
    start = end + 1;
    // Names of skipped lines are not in the map and are left out. A repeated name keeps its first
    // place, while its entry is that of its last valid line.
    if (entries.count(name) && !seen[name]) {
      seen[name] = true;
      order.push_back(name);
    }
  }
  return entries;
}

// Reports every outcome through `out`: a non-empty error is the one sign of failure, otherwise the
// body holds the packed list.
Engine::Routine FileVersionList::FetchList(std::string url, std::shared_ptr<Fetched> out) {
  if (!IsAcceptedSource(url, &out->error)) co_return;
  auto request = std::make_shared<Engine::WebRequest>(url);
  request->SetTimeout(10);
  request->SetMaxBytes(MaxListBytes);
  struct Slot {
    std::mutex mutex;
    std::optional<Engine::WebRequest::Outcome> outcome;
  };
  // Callback and routine share ownership of the slot, so an answer arriving after the routine was
  // stopped still has a valid place to go. The mutex allows the callback to run on another thread.
  auto slot = std::make_shared<Slot>();
  request->Send([slot](const Engine::WebRequest::Outcome& o) {
    std::lock_guard<std::mutex> guard(slot->mutex);
    slot->outcome = o;
  });
  auto arrived = [slot] {
    std::lock_guard<std::mutex> guard(slot->mutex);
    return slot->outcome.has_value();
  };
  co_yield Engine::WaitUntil(arrived);
  std::lock_guard<std::mutex> guard(slot->mutex);
  // The wait above ends only once the outcome is set, so it can be dereferenced here.
  const Engine::WebRequest::Outcome& o = *slot->outcome;
  out->status = o.responseCode;
  // The fallback text makes sure a failed request never leaves the error empty, which syncRemote
  // would take for success.
  if (o.result != Engine::WebRequest::Result::Success)
    out->error = o.error.empty() ? "http error: " + std::to_string(o.responseCode) : o.error;
  else
    out->body = o.body;
}

Engine::Routine FileVersionList::Prepare() {
  initLocal();
  co_yield syncRemote();
  co_yield genDownloadList();
}

void FileVersionList::initLocal() {
  std::string text;
  try {
    text = ResMgr::LoadAndUnzipInAppFile(versionListPath());
  } catch (const std::exception& e) {
    Log::Error("the packaged version list cannot be read: {0}", e.what());
  }
  // If the packaged list could not be read the text is empty and so is InApp; files missing from
  // the document folder are then all downloaded.
  InApp = ParseVersionListText(text, GameVersion::VersionHostUrl());
}

Engine::Routine FileVersionList::syncRemote() {
  HULoading::SetLoadingTip("download_versionlist");
  Step(CompareHotUpdatedFiles ? LossReason::download_pre_hotupdate_version_list : LossReason::download_version_list);
  const std::string url = GameVersion::VersionListUrl();
  halvornsdk::InitSdk::AFTrackPostState(ConnState::PostBegin, url, "");
  Error.clear();
  auto fetched = std::make_shared<Fetched>();
  co_yield FetchList(url, fetched);
  Error = fetched->error;
  const std::string& body = fetched->body;
  const int64_t status = fetched->status;
  std::string text;
  // A failed request and a body that cannot be unpacked or is refused both end with Error set and
  // share the failure path below.
  if (Error.empty()) {
    try {
      text = UnpackList(body);
      std::vector<std::string> order;
      Entries remote = ParseOrdered(text, GameVersion::VersionHostUrl(), order);
      // Names become paths in the document folder: one unsafe entry refuses the list.
      if (auto why = Problem(remote); !why.empty()) throw std::runtime_error("the version list is refused: " + why);
      halvornsdk::InitSdk::AFTrackPostState(ConnState::PostSuccess, url, "");
      Step(CompareHotUpdatedFiles ? LossReason::parse_pre_hotupdate_version_list : LossReason::parse_version_list);
      HULoading::SetLoadingTip("gen_versionlist");
      // The members are replaced only here, after the last step that can refuse the list, so a
      // refused one leaves the previous values in place.
      Remote = std::move(remote);
      remoteOrder_ = std::move(order);
      RemoteVersionListContent = std::move(text);
      co_return;
    } catch (const std::exception& e) {
      Error = e.what();
    }
  }
  NetworkManager::AFTrackRequestError(url, Error, status, "");
  const std::string message = "Get remote version list failed: " + url + " " + Error;
  Log::Info("Get remote version list failed: {0} {1}", url, Error);
  halvornsdk::InitSdk::_testUrl = url;
  halvornsdk::InitSdk::AFTrackPostState(ConnState::PostFailed, url, Error);
  // Comes before the retry is offered, because each run of syncRemote asks for the list URL anew.
  GateConfig::UseNextCDN();
  Step(CompareHotUpdatedFiles ? LossReason::download_pre_hotupdate_version_list_error
                              : LossReason::download_version_list_error);
  // A retry is a fresh run of this routine. It captures this object, which must therefore outlive
  // the question to the player.
  co_yield HULoading::AlertRetryEnumerator(message, [this] { return syncRemote(); });
}

// The result says whether a file was present, not whether it was right: a wrong file is already
// queued here, so the caller must not queue it again.
bool FileVersionList::checkFileMD5(const std::string& relpath, const FileVersion& remoteFile) {
  const std::string path = KResourceModule::DocumentPath() + relpath;
  std::string md5;
  try {
    auto digest = Util::md5fileIfPresent(path);  // the file opened once: no check before
    if (!digest) return false;
    md5 = std::move(*digest);
  } catch (const std::exception& e) {
    Log::Warning("{0} cannot be hashed, it is fetched again: {1}", path, e.what());
  }
  // After a failed read the MD5 is empty and differs from any checked entry. A right copy is
  // recorded only if staged, since an installed one needs neither download nor move.
  if (md5 != remoteFile.MD5)
    addNewFile(remoteFile);
  else if (StartsWith(relpath, StageDir() + "/"))
    AllDownloadFiles.push_back(remoteFile);
  return true;
}

// NeedDownloadFiles is what must be fetched; AllDownloadFiles adds the right copies that are
// already staged. Queuing in both keeps the first contained in the second.
void FileVersionList::addNewFile(const FileVersion& remoteFile) {
  NeedDownloadFiles.push_back(remoteFile);
  AllDownloadFiles.push_back(remoteFile);
}

// Appends to both lists without clearing them, so it counts on a fresh object for each flow.
Engine::Routine FileVersionList::genDownloadList() {
  Step(CompareHotUpdatedFiles ? LossReason::generate_pre_hotupdate_download_list : LossReason::generate_download_list);
  if (!Remote) co_return;
  const int32_t total = static_cast<int32_t>(remoteOrder_.size());
  int32_t checked = 0;
  const std::string stage = StageDir() + "/";
  // Without a staging folder no entry has a staged copy to look up.
  std::error_code ec;
  const bool staging = std::filesystem::is_directory(KResourceModule::DocumentPath() + stage, ec);
  for (const auto& name : remoteOrder_) {
    HULoading::SetFileCheckPercent(checked, total);
    // Yields before entries 0, 40, 80 and so on; 100 entries take three yields.
    if (checked % CheckPerFrame == 0) co_yield nullptr;
    ++checked;
    // syncRemote stores the order and the map from the same text, so each name is found here.
    const FileVersion& entry = Remote->at(name);
    // The copy the new version would use: the staged one, else the installed one, else the
    // packaged one.
    if (staging && checkFileMD5(stage + name, entry)) continue;
    // Reached only when no staged copy exists. A present file ends the search even if it is wrong,
    // because it would be used in place of the packaged one.
    if (checkFileMD5(name, entry)) continue;
    // Compares the two lists' MD5s without opening the packaged file.
    if (auto it = InApp.find(name); it != InApp.end() && it->second.MD5 == entry.MD5) continue;
    addNewFile(entry);
  }
}

// Each round runs one Downloader on the files still open, so files that arrived are not asked for
// again in later rounds.
Engine::Routine FileVersionList::FetchFiles(std::vector<FileVersion> files, int32_t maxDownloadTasks,
                                            std::function<void(Downloader&)> onProgress, std::string writePrefix,
                                            bool askPlayer, std::shared_ptr<bool> fetched) {
  for (int32_t jobs = 1;; ++jobs) {
    auto job = std::make_shared<Downloader>(maxDownloadTasks, files, onProgress, writePrefix);
    const Downloader::CancelOnExit cancel(job);  // this routine stopped ends its transfers
    auto task = Downloader::Run(job, false);
    auto ended = [task] { return task.IsCompleted(); };
    co_yield Engine::WaitUntil(ended);
    bool ok = false;
    try {
      ok = task.GetResult();
    } catch (const std::exception& e) {
      // An exception counts as a failed batch, its text becoming the reason that is logged or
      // shown.
      job->Error = e.what();
    }
    // Files holds what a further batch would take, so nothing left counts as done even when the
    // task reported a failure.
    if (ok || job->Files.empty()) {
      if (fetched) *fetched = true;
      co_return;
    }
    files = job->Files;
    // In the background, batches 1 and 2 are followed by a wait and the third ends the routine,
    // with *fetched left unset.
    if (!askPlayer && jobs >= MaxBackgroundJobs) {
      // A file the CDN keeps failing would be asked for all through the game.
      Log::Warning("the background download gives up after {0} jobs: {1} files still fail ({2}); the next start tries again",
                   std::to_string(jobs), std::to_string(files.size()), job->Error);
      co_return;
    }
    // The batch limit does not cover a fetch that may ask the player: while the screen is closed
    // it keeps trying with these waits.
    if (!askPlayer || !HULoading::IsOpen()) {
      // Nobody to ask: tried again later, in the background.
      co_yield Engine::WaitForSecondsRealtime(5.f);
      continue;
    }
    // No retry routine is passed, because the loop itself starts the next batch once this wait
    // ends.
    co_yield HULoading::AlertRetryEnumerator("Download failed: " + job->Error, nullptr);
  }
}

Engine::Routine FileVersionList::Download(std::function<void(Downloader&)> onProgress, std::function<void()> onFinish,
                                          int32_t maxDownloadTasks) {
  HULoading::SetLoadingTip("download_files");
  Step(CompareHotUpdatedFiles ? LossReason::pre_hot_update_resource_update_begin : LossReason::resource_update_begin);
  // The flag is reversed: a hot update may ask the player, while a pre-download runs in the
  // background with its limit on batches.
  co_yield FetchFiles(NeedDownloadFiles, maxDownloadTasks, onProgress, StageDir(), !CompareHotUpdatedFiles);
  Step(CompareHotUpdatedFiles ? LossReason::pre_hot_update_resource_update_end : LossReason::resource_update_end);
  // Marks the end of the attempt, not its success: it also runs after a background fetch gave up.
  if (onFinish) onFinish();
}

}  // namespace Halvorn
