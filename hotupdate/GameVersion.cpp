/*
 * Drives one update check from the state on disk to its outcome. CheckUpdate finishes an
 * interrupted install, loads the versions, drops resources of another package and posts to the
 * gate; ApplyAnswer turns the reply into static fields, and OnUpdateInfo picks a flow from them.
 * The download flows are coroutines that compare against a prepared FileVersionList, gather files
 * in the staging folder, and end in StagedUpdate::Install and finishUpdate. They share
 * GameVersion's static fields, so RemoteVersion has to be set before the address builders or an
 * install run. A failed request leads back through retryCheck, which repeats the whole check.
 */
#include "hotupdate/GameVersion.h"

#include <cctype>
#include <exception>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "core/AppEntry.h"
#include "core/Log.h"
#include "core/SafePath.h"
#include "core/Util.h"
#include "core/ValueText.h"
#include "hotupdate/DownloadTask.h"
#include "hotupdate/Downloader.h"
#include "hotupdate/DynamicFileVersionList.h"
#include "hotupdate/FileVersionList.h"
#include "hotupdate/GateConfig.h"
#include "hotupdate/HULoading.h"
#include "hotupdate/LoadingTip.h"
#include "hotupdate/PreReleaseDownloader.h"
#include "hotupdate/StagedUpdate.h"
#include "net/NetworkManager.h"
#include "platform/engine/BoundedJson.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLog.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr.h"
#include "sdk/AFLoginProcess.h"
#include "sdk/InitSdk.h"
#include "sdk/LossTrack.h"
#include "sdk/SdkModel.h"

namespace Halvorn {

namespace {

namespace fs = std::filesystem;
using halvornsdk::LossReason;

void Step(LossReason reason) { halvornsdk::LossTrack::Add(reason, "2"); }

// Callers run this before they clear IsFirstCheck; after that it would report nothing.
void FirstCheckStep() {
  if (GameVersion::IsFirstCheck) Step(LossReason::check_update_end);
}

void GotoGame() {
  if (auto* app = AppEntry::Current()) app->GotoGame();
}

// The installed version's own state, opened for play: its on-demand list, the pre-release check.
void EnterGame() {
  // A new list replaces the one from an earlier entry, and it is initialised before GotoGame so
  // that the game finds it in place.
  GameVersion::DynamicFileVersion = std::make_shared<DynamicFileVersionList>("", false);
  GameVersion::DynamicFileVersion->Init();
  GameVersion::processPreReleaseUpdateCheck();
  GotoGame();
}

// Whether an update to the target would change nothing: the target is the installed version,
// its stored list is the target's, and the comparison found nothing to fetch or install.
// Installing it anyway would restart on the same version, and the gate would offer it again.
bool NothingToInstall(const FileVersionList& list) {
  if (GameVersion::RemoteVersion != GameVersion::LocalVersion) return false;
  // Both tests are needed: a list can have nothing left to fetch while AllDownloadFiles still
  // names files that were fetched earlier and wait for their install.
  if (list.HasFilesToDownload() || !list.AllDownloadFiles.empty()) return false;
  try {
    // SetLocalVersionList stores the list zipped, so it is unpacked before it is compared with the
    // plain remote text.
    const std::string stored = Util::GetFileBytes(KResourceModule::DocumentPath() + FileVersionList::versionListPath());
    return FileVersionList::UnpackList(stored) == list.RemoteVersionListContent;
  } catch (const std::exception&) {
    return false;  // no stored list that can be read: the install writes it
  }
}

// Enters the game when the update would change nothing (NothingToInstall); whether it did.
bool EnteredWithNothingToInstall(const FileVersionList& list) {
  if (!NothingToInstall(list)) return false;
  Log::Info("version {0} is installed whole: entering the game", GameVersion::RemoteVersion.String);
  EnterGame();
  return true;
}

// The check requests go through the app's network manager, or this one before it exists.
NetworkManager& Network() {
  // The instance is looked up on each call, so the app's manager takes over as soon as it exists.
  // The fallback is created at most once and never deleted, which keeps it alive for requests
  // still under way.
  if (NetworkManager::Instance) return *NetworkManager::Instance;
  static NetworkManager* fallback = new NetworkManager();
  return *fallback;
}

// Deletes a folder of the document folder with all it holds; never anything outside it.
void DeleteDocumentFolder(const std::string& relative) {
  const auto path = SafePath::Join(KResourceModule::DocumentPath(), relative);
  // The error code keeps remove_all from throwing, so a folder that is absent or cannot be deleted
  // does not stop the caller.
  std::error_code ec;
  if (path) fs::remove_all(*path, ec);
}

// Routines that outlive their caller hold what they run on.
Engine::Routine DownloadInBackground(std::shared_ptr<FileVersionList> list) { co_yield list->Download(nullptr, nullptr, 5); }

Engine::Routine DownloadPreRelease(std::shared_ptr<PreReleaseDownloader> downloader) {
  co_yield downloader->DownloadPreRelease();
}

}  // namespace

bool GameVersion::StartRoutine(Engine::Routine routine) {
  AppEntry* app = AppEntry::Current();
  Engine::Component* host = app ? app->RoutineHost() : nullptr;
  if (!host) {
    Log::Error("GameVersion: no app component to run the update flow on");
    return false;
  }
  return static_cast<bool>(host->StartCoroutine(std::move(routine)));
}

// checkSerial_ keeps counting across the reset, so a request sent before it stops matching once
// the next check begins. The cached isWindows_ also stays.
void GameVersion::ResetForTests() {
  IsFirstCheck = true;
  checkCount_ = 0;
  retryCount = 0;
  LocalVersion = InAppVersion = RemoteVersion = PreReleaseVersion = Version();
  IsWhiteDevice = false;
  UpdateType = ::Halvorn::UpdateType::NoUpdate;
  Country.clear();
  DynamicFileVersion.reset();
  PreDownloader.reset();
}

// Walks the text field by field. "1.4.7" gives three fields and passes; "1.4" gives two and fails;
// "1..7" and "1.4.7." fail on an empty field.
bool GameVersion::IsVersionText(const std::string& text) {
  const std::string_view trimmed = ValueText::Trim(text);
  int fields = 0;
  size_t start = 0;
  while (true) {
    const size_t dot = trimmed.find('.', start);
    const std::string_view field = trimmed.substr(start, dot == std::string_view::npos ? dot : dot - start);
    // Nine digits at most keep a field within 999999999, which fits a 32-bit integer.
    if (field.empty() || field.size() > 9) return false;
    // The cast matters because isdigit is undefined for negative char values, which bytes above
    // 127 can be.
    for (char ch : field)
      if (!std::isdigit(static_cast<unsigned char>(ch))) return false;
    ++fields;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return fields >= 3;
}

// --- The check ---

void GameVersion::CheckUpdate() {
  ++checkCount_;
  // From here on, replies to earlier requests no longer match in requestUpdateInfo and are
  // dropped.
  ++checkSerial_;
  // The order counts: finishing an install can change the local version that initVars reads,
  // checkDelOldRes compares the InAppVersion loaded there, and the request at the end sends both
  // versions.
  RecoverInterruptedUpdate();
  HULoading::Open();
  initVars();
  checkDelOldRes();
  processUpdateCheck();
}

void GameVersion::RecoverInterruptedUpdate() {
  bool installed = false;
  try {
    // When this throws, installed stays false and the check goes on with the files as they are.
    installed = StagedUpdate::RollForward();
  } catch (const std::exception& e) {
    Log::Error("the interrupted install cannot be finished: {0}", e.what());
  }
  // The files the resource side reads changed under it.
  if (installed) ResMgr::SetFileSearchStrategy();
}

// retryCount, IsFirstCheck and Country are left alone on purpose of the retry path: retryCheck
// passes through here on each attempt, and a count cleared here would never reach MaxRetryCount.
void GameVersion::initVars() {
  LocalVersion = Version::GetLocalVersion();
  try {
    InAppVersion = Version::GetInAppVersion();
  } catch (const std::exception& e) {
    Log::Error("the packaged version cannot be read: {0}", e.what());
    InAppVersion = Version();
  }
  RemoteVersion = Version();
  PreDownloader.reset();
  IsWhiteDevice = false;
  UpdateType = ::Halvorn::UpdateType::NoUpdate;
  halvornsdk::InitSdk::LocalVersion = LocalVersion.String;
  // A package version that is already set wins over the one read here.
  if (halvornsdk::InitSdk::PkgVersion.empty()) halvornsdk::InitSdk::PkgVersion = InAppVersion.String;
}

// Compares the package version recorded in the document folder with the running package. With no
// record, one is written and the downloads stay; with an equal record nothing happens; with a
// record of "1.4.0" under package "1.5.0" the downloaded resources are deleted.
void GameVersion::checkDelOldRes() {
  try {
    const std::string path = KResourceModule::DocumentPath() + Version::TransferedVersionFileName;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
      setTransferVersion();
      return;
    }
    const std::string installed = Util::GetFileText(path);
    Log::Debug("CheckDelOldRes inAppVersion: {0}, installedVersion: {1}", InAppVersion.String, installed);
    // The record is stored trimmed, so both sides are trimmed; a trailing newline would otherwise
    // look like a new package and wipe the downloads.
    if (ValueText::Trim(installed) == ValueText::Trim(InAppVersion.String)) return;
    Step(LossReason::resource_decompression1_begin);
    halvornsdk::AFLoginProcess::TrackLoginProcessFromGameEvent("30_resource_decompression_begin");
    CleanHotUpdateRes();
    Step(LossReason::resource_decompression1_end);
    halvornsdk::AFLoginProcess::TrackLoginProcessFromGameEvent("40_resource_decompression1_end");
  } catch (const std::exception& e) {
    // A failure here is logged and the check still goes on to ask the gate.
    Log::Error("CheckDelOldRes: {0}", e.what());
  }
}

void GameVersion::CleanHotUpdateRes() {
  ResMgr::ClearBundleConf();
  std::error_code ec;
  const std::string doc = KResourceModule::DocumentPath();
  fs::remove(doc + versionListPath(), ec);
  const std::string bundles = doc + KResourceModule::BundlesDirName() + "/" + KResourceModule::BuildPlatformName();
  // symlink_status looks at the entry itself, so a bundles path that is a link is not walked and
  // its target keeps its files.
  if (fs::is_directory(fs::symlink_status(bundles, ec))) {
    // Entries are collected first and deleted afterwards, because changing a directory during its
    // iteration leaves it unspecified whether the iterator sees the change.
    std::vector<fs::path> folders, files;
    for (const auto& item : fs::directory_iterator(bundles, ec)) {
      const auto status = item.symlink_status(ec);
      if (fs::is_directory(status))
        folders.push_back(item.path());
      else
        files.push_back(item.path());  // files and links: a link is removed, never followed
    }
    // "dynamicres" holds the on-demand files and survives as a folder; a plain file or link of
    // that name is in the other vector and is removed.
    for (const auto& folder : folders)
      if (folder.filename() != "dynamicres") fs::remove_all(folder, ec);
    for (const auto& file : files) fs::remove(file, ec);
  }
  DeleteDocumentFolder(FileVersionList::PreHotUpdateDirName);
  PreReleaseDownloader::ClearCacheDir();
  StagedUpdate::Discard();
  // The version files are rewritten before initVars reads them again, so the request that follows
  // reports the packaged version instead of the deleted one.
  setTransferVersion();
  initVars();
}

void GameVersion::processUpdateCheck() {
  HULoading::SetLoadingTipUp("check version");
  HULoading::SetLoadingTip("check_version");
  // Reported again on each retry until an answer leads to a flow that clears IsFirstCheck.
  if (IsFirstCheck) Step(LossReason::check_update_begin);
  requestUpdateInfo(&GameVersion::OnUpdateInfo);
}

// Needs LocalVersion and InAppVersion from initVars. The handler runs inside this call when no
// gate address can be built, and otherwise from the network callback.
void GameVersion::requestUpdateInfo(std::function<void(const std::string&, int64_t)> handler) {
  std::string url;
  try {
    url = GateConfig::GateUrl() + NetworkManager::CheckUpdateUri;
  } catch (const std::exception& e) {
    // Status 0 stands for a request that was never sent; OnUpdateInfo gives it a tip of its own
    // and retries it like a failed request.
    handler(std::string("no gate: ") + e.what(), 0);
    return;
  }
  halvornsdk::InitSdk::_testUrl = url;
  nlohmann::ordered_json body;
  body["device_id"] = halvornsdk::InitSdk::GetDeviceId();
  body["version"] = LocalVersion.String;
  body["pkg_version"] = InAppVersion.String;
  // An answer to a check that a restart has replaced is dropped.
  const uint64_t check = checkSerial_;
  Network().PostJsonWithStateCode(
      url, body.dump(),
      [check, handler](const std::string& error, const std::string& text, int64_t status) {
        if (check != checkSerial_) return;
        if (!error.empty()) {
          handler(error, status);
          return;
        }
        // The text from ApplyAnswer becomes the error, so a reply that arrived but is malformed
        // takes the same retry path as a failed request.
        handler(ApplyAnswer(text), status);
      },
      4);
}

std::string GameVersion::ApplyAnswer(const std::string& text) {
  const nlohmann::json answer = Engine::BoundedJson::Parse(text);
  if (answer.is_discarded()) {
    Log::Error("Json Deserialize Failed {0}", text);
    return "Json Deserialize Failed";
  }
  // Every member is checked before any is applied: a wrong answer changes nothing.
  static const nlohmann::json none;
  // Gives a missing member and an explicit null the same result. It returns references, which is
  // why the null value is static and answer must outlive the names bound below.
  const auto member = [&](const char* key) -> const nlohmann::json& {
    if (!answer.is_object()) return none;
    auto it = answer.find(key);
    return it == answer.end() ? none : *it;
  };
  const nlohmann::json &white = member("isWhiteDevice"), &type = member("UpdateType"), &target = member("target"),
                       &pre = member("preDownload"), &country = member("country");
  std::string why;
  // "UpdateType" and "target" are required; the others may be absent or null, and "preDownload"
  // may also be empty. The type tests come first in each condition because get<std::string>()
  // throws on another type. For example, UpdateType 3 with target "1.4.7" passes, while target
  // "1.4" is rejected.
  if (!answer.is_object()) why = "the answer is not an object";
  else if (!white.is_null() && !white.is_boolean()) why = "\"isWhiteDevice\" is not a boolean";
  else if (!type.is_number_integer()) why = "\"UpdateType\" is not an integer";
  else if (!target.is_string() || !IsVersionText(target.get<std::string>())) why = "\"target\" is not a version: " + target.dump();
  else if (!pre.is_null() && (!pre.is_string() || (!pre.get<std::string>().empty() && !IsVersionText(pre.get<std::string>()))))
    why = "\"preDownload\" is not a version: " + pre.dump();
  else if (!country.is_null() && !country.is_string()) why = "\"country\" is not a text";
  if (!why.empty()) {
    Log::Error("Invalid update answer: {0}", why);
    return "Invalid update answer: " + why;
  }
  IsWhiteDevice = white.is_boolean() && white.get<bool>();
  const int64_t value = type.get<int64_t>();
  // A plain narrowing could turn a wrong number into a valid decision: 4294967299 would wrap to 3,
  // HotUpdate. Numbers outside 32 bits become -1 instead, which matches no case in OnUpdateInfo.
  UpdateType = static_cast<::Halvorn::UpdateType>(value >= INT32_MIN && value <= INT32_MAX ? value : -1);
  RemoteVersion = Version(target.get<std::string>());
  const std::string preText = pre.is_string() ? pre.get<std::string>() : "";
  PreReleaseVersion = Version(preText);
  // A downloader is made even without a pre-release version, with nullopt in its place, so
  // PreDownloader is set after each valid answer.
  PreDownloader = std::make_shared<PreReleaseDownloader>(preText.empty() ? std::nullopt : std::optional(preText));
  // An absent or empty country keeps the one already in use.
  if (country.is_string() && !country.get<std::string>().empty()) {
    Country = country.get<std::string>();
    Engine::EngineLog::Log("SetCountry: " + Country);
    GateConfig::SetCountry(Country);
  }
  return "";
}

// Continues the check after the request. An error leads to another attempt; an empty error means
// ApplyAnswer has already filled the fields that the switch reads.
void GameVersion::OnUpdateInfo(const std::string& error, int64_t status) {
  if (!error.empty()) {
    HULoading::SetLoadingTipUp("retry check version");
    // Done before both kinds of retry, automatic and by the player, so the next attempt starts
    // from the next host without the stored country information.
    GateConfig::CleanCountryInfo();
    GateConfig::UseNextHost();
    // Failures 1 to 60 are retried automatically and raise the count to 60; failure 61 shows the
    // alert. The count is cleared there, so a retry by the player gets another 60.
    if (retryCount < MaxRetryCount) {
      ++retryCount;
      HULoading::SetLoadingTipUp("Request: Update Info failed: " + error + " " + std::to_string(retryCount));
      StartRoutine(retryCheck());
      return;
    }
    retryCount = 0;
    const std::string up = "Request: Update Info failed: " + error;
    HULoading::SetLoadingTipUp(up);
    const char* tip = status == 0 ? "gateway_error2" : status == 502 ? "gateway_error1" : "gateway_error";
    Log::Info("Request: Update Info failed: {0}", error);
    HULoading::AlertRetry(LoadingTip::GetTip(std::string(tip)) + "\n" + up, [] { StartRoutine(retryCheck()); });
    return;
  }
  // The host is wanted just for the event below; when it cannot be read, an empty one is reported
  // and the update goes on.
  std::string host;
  try {
    host = GateConfig::GateHost();
  } catch (const std::exception&) {
  }
  halvornsdk::LossTrack::AddEvent("connect_gate", host, "");
  retryCount = 0;
  // There is no default case: a value outside the enum leaves the switch and is logged at the end
  // without starting a flow.
  switch (UpdateType) {
    case ::Halvorn::UpdateType::NoUpdate:
      Log::Warning("不需要更新");
      HULoading::SetLoadingTipUp("enter game");
      FirstCheckStep();
      IsFirstCheck = false;
      EnterGame();
      return;
    // No flow starts and the game is not entered. IsFirstCheck stays true, so a later check
    // reports its steps again.
    case ::Halvorn::UpdateType::ForceUpdate:
      Log::Warning("强制更包");
      HULoading::SetLoadingTipUp("update app");
      HULoading::AlertUpdateApp();
      FirstCheckStep();
      return;
    case ::Halvorn::UpdateType::PreHotUpdate:
      Log::Warning("静默下载");
      HULoading::SetLoadingTipUp("download extra pack");
      FirstCheckStep();
      IsFirstCheck = false;
      StartRoutine(preUpdate());
      return;
    case ::Halvorn::UpdateType::HotUpdate:
      Log::Warning("正常热更");
      HULoading::SetLoadingTipUp("begin downloading");
      FirstCheckStep();
      IsFirstCheck = false;
      StartRoutine(hotUpdate());
      return;
  }
  Step(LossReason::check_update_end);
  Log::Error("Invalid UpdateType: {0}", std::to_string(static_cast<int32_t>(UpdateType)));
}

// Works on the installed version, so it is also right after a pre-download was started. The
// routine gets its own shared pointer, and a later reset of PreDownloader does not take the object
// away from it.
void GameVersion::processPreReleaseUpdateCheck() {
  if (PreDownloader && PreDownloader->NeedDownloadPreRelease(LocalVersion))
    StartRoutine(DownloadPreRelease(PreDownloader));
  else
    Log::Info("PreReleaseVersion is up to date");
}

// Starts the whole check over, with a new serial and freshly loaded versions, instead of just
// resending the request.
Engine::Routine GameVersion::retryCheck() {
  co_yield Engine::WaitForSeconds(1.f);
  CheckUpdate();
}

// --- The flows ---

Engine::Routine GameVersion::hotUpdate() {
  HULoading::SetLoadingTip("check_trans");
  // The local copy keeps the downloader alive across the suspensions below, even if initVars
  // resets PreDownloader meanwhile.
  auto pre = PreDownloader;
  if (pre && pre->NeedTransfer(LocalVersion, RemoteVersion)) {
    Step(LossReason::transfer_pre_release_resource_begin);
    HULoading::SetLoadingTip("start_pre_trans");
    // Failures 1 and 2 ask the player before trying again; failure 3 ends the loop without asking.
    // Either way the flow goes on to the normal download.
    for (int32_t attempt = 1;; ++attempt) {
      co_yield pre->DoTransfer();
      if (pre->TransferError.empty()) break;
      if (attempt >= MaxTransferAttempts) {
        // Given up: the normal download fetches what the folder held.
        Log::Error("the pre-release transfer failed {0} times; its folder is dropped", std::to_string(attempt));
        PreReleaseDownloader::ClearCacheDir();
        break;
      }
      co_yield HULoading::AlertRetryEnumerator("Transfer failed: " + pre->TransferError, nullptr);
    }
    Step(LossReason::transfer_pre_release_resource_end);
  }
  HULoading::SetLoadingTip("start_hotupdate");
  auto list = std::make_shared<FileVersionList>("", false);
  co_yield list->Prepare();
  if (!list->Remote) co_return;  // no list and nobody to ask: the next start checks again
  // Tested after Prepare, since the comparison it relies on is made there.
  if (EnteredWithNothingToInstall(*list)) co_return;
  if (list->HasFilesToDownload()) {
    Log::Info("download_files" + std::to_string(list->NeedDownloadFiles.size()));
    auto progress = [](Downloader& job) {
      HULoading::SetLoadingPercent(static_cast<float>(job.GetProgress()), job.FinishedSize, job.TotalSize);
    };
    co_yield list->Download(progress, nullptr, 5);
  } else {
    Log::Info("download_files is up to date");
  }
  HULoading::SetLoadingTip("save_version");
  // Passes the names of all files of the update, not just those fetched in this run, so files
  // staged by an earlier run or by the transfer are installed too.
  co_yield installAndFinish(list->RemoteVersionListContent, list->AllDownloadNames());
}

// Takes its arguments by value: they live in the coroutine frame and stay valid through each
// suspension. The loop is left just by a successful install or by a closed screen, and
// finishUpdate follows only the first.
Engine::Routine GameVersion::installAndFinish(std::string versionList, std::vector<std::string> stagedNames) {
  while (true) {
    // Declared outside the try because a coroutine cannot suspend inside a catch handler; the text
    // is carried out and the alert is raised after it.
    std::string error;
    try {
      StagedUpdate::Install(RemoteVersion.String, versionList, stagedNames);
      break;
    } catch (const std::exception& e) {
      error = e.what();
    }
    Log::Error("the new version cannot be installed: {0}", error);
    HULoading::SetLoadingTipUp("install error");
    // Closed under the flow: the journal stays and the next start finishes it. Without a screen
    // the alert below retries by itself.
    if (!HULoading::IsOpen() && !HULoading::WithoutScreen()) co_return;
    co_yield HULoading::AlertRetryEnumerator("Install failed: " + error, nullptr);
  }
  finishUpdate();
}

// Has three outcomes: enter the game when nothing would change, download in the background while
// the player plays, or, when an earlier run has fetched everything, install now.
Engine::Routine GameVersion::preUpdate() {
  auto list = std::make_shared<FileVersionList>(FileVersionList::PreHotUpdateDirName, true);
  co_yield list->Prepare();
  if (!list->Remote) co_return;
  if (EnteredWithNothingToInstall(*list)) co_return;
  if (list->HasFilesToDownload()) {
    // Started without waiting for it. The routine holds the list, which therefore outlives this
    // flow.
    StartRoutine(DownloadInBackground(list));
    EnterGame();
    co_return;
  }
  co_yield transferPreHotUpdateFiles(list->RemoteVersionListContent, list->AllDownloadFiles);
}

// Copies pre-downloaded files into staging and calls itself with the failed ones. installNames is
// empty on the first attempt, where files is the full set; later attempts get the full set of
// names through it.
Engine::Routine GameVersion::transferPreHotUpdateFiles(std::string versionList, std::vector<FileVersion> files,
                                                       int32_t attempt, std::vector<std::string> installNames) {
  Log::Info("GameVersionList.TransferPreHotUpdateFiles");
  // Counts this attempt's files, so progress restarts on a retry: after 2 failures out of 10, the
  // next attempt runs from 0 to 2.
  const int32_t total = static_cast<int32_t>(files.size());
  int32_t transferred = 0;
  std::vector<FileVersion> failed;
  Step(LossReason::transfer_pre_hotupdate_resource_file_begin);
  const std::string prefix = std::string(FileVersionList::PreHotUpdateDirName) + "/";
  for (const auto& file : files) {
    // Into the staging folder: installed files change only when the whole version is there.
    const auto target = SafePath::Join(StagedUpdate::Dir(), file.Name);
    bool ok = false;
    try {
      const auto bytes = ResMgr::LoadFileBytes(prefix + file.Name, true);
      // A file that cannot be loaded, or a name that gives no path under the staging folder,
      // counts as failed like a write that does not succeed.
      if (bytes && target) {
        fs::create_directories(fs::path(*target).parent_path());
        ok = DownloadTask::WriteFile(*target, *bytes, file.MD5);
      }
    } catch (const std::exception& e) {
      Log::Error("transfer {0}: {1}", file.Name, e.what());
    }
    if (ok)
      ++transferred;
    else
      failed.push_back(file);
    HULoading::SetTransferPercent(transferred, total);
    // Gives the engine a frame at 10, 20 and so on, so the screen can redraw. A failure leaves the
    // count as it is, so it yields again while the count is a multiple of 10, zero included.
    if (transferred % 10 == 0) co_yield nullptr;
  }
  if (failed.empty()) {
    Step(LossReason::transfer_pre_hotupdate_resource_file_end);
    // Every attempt's files are staged: the install takes all of them.
    if (installNames.empty())
      for (const auto& f : files) installNames.push_back(f.Name);
    co_yield installAndFinish(versionList, std::move(installNames));
    DeleteDocumentFolder(FileVersionList::PreHotUpdateDirName);
    co_return;
  }
  Log::Error("transfer files failed files: {0}", std::to_string(failed.size()));
  if (attempt >= MaxTransferAttempts) {
    // Given up: the pre-download is dropped and the normal update fetches the version (what was
    // staged meanwhile is reused when its MD5 is right).
    DeleteDocumentFolder(FileVersionList::PreHotUpdateDirName);
    co_yield hotUpdate();
    co_return;
  }
  // Recorded before the list shrinks: if 2 of 10 files failed, the next attempt copies 2 but still
  // installs all 10 names.
  if (installNames.empty())
    for (const auto& f : files) installNames.push_back(f.Name);
  co_yield Engine::WaitForSeconds(1.f);
  co_yield transferPreHotUpdateFiles(versionList, failed, attempt + 1, std::move(installNames));
}

void GameVersion::finishUpdate() {
  halvornsdk::SdkModel::IsReLogin = true;
  if (auto* app = AppEntry::Current()) app->FinishHotUpdate();
}

// --- Addresses and files ---

bool GameVersion::IsWindows() {
  // Just a positive result is cached; on other platforms the name is asked for on each call.
  if (!isWindows_) isWindows_ = Util::GetPlayformStr() == "WINDOWS";
  return isWindows_;
}

std::string GameVersion::VersionHost() {
  if (!IsWindows()) return GateConfig::HotUpdateUrl();
  std::string stage = GateConfig::GetStage();
  for (char& ch : stage) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return GateConfig::RawGet("WindowsHotupdateUrl").value_or("") + "/" + stage;
}

// Depends on RemoteVersion, which is blank from initVars until a valid answer is applied.
std::string GameVersion::VersionHostUrl() { return VersionHost() + "/" + Util::GetBaseVersion(RemoteVersion.String); }

// The folder uses the base version while the file name ends in the full remote version, so lists
// of several versions can share one folder.
std::string GameVersion::VersionListUrl() {
  return VersionHostUrl() + "/" + KResourceModule::BundlesPathRelative() + "version_list." + RemoteVersion.String;
}

// Has the same layout as VersionListUrl with cdnDir in place of VersionHost; the two have to
// change together.
std::string GameVersion::VersionListUrlForCdn(const std::string& cdnDir) {
  return cdnDir + "/" + Util::GetBaseVersion(RemoteVersion.String) + "/" + KResourceModule::BundlesPathRelative() +
         "version_list." + RemoteVersion.String;
}

std::string GameVersion::versionListPath() { return FileVersionList::versionListPath(); }

void GameVersion::SetLocalVersion(const std::string& content) {
  StagedUpdate::WriteReplacing(KResourceModule::DocumentPath() + Version::VersionFileName, content);
}

// Takes the plain list text and zips it here; content that is already zipped would be packed twice
// and no longer match in NothingToInstall.
void GameVersion::SetLocalVersionList(const std::string& content) {
  StagedUpdate::WriteReplacing(KResourceModule::DocumentPath() + versionListPath(), Util::Zip(content));
}

void GameVersion::saveVersionInfo(const std::string& versionList) {
  SetLocalVersionList(versionList);
  SetLocalVersion(RemoteVersion.String);
}

// Both files come from one read of the packaged version. The trimmed record is what checkDelOldRes
// compares, so later checks keep new downloads until the package changes.
void GameVersion::setTransferVersion() {
  const std::string version = ResMgr::LoadInAppFileBytes(Version::VersionFileName);
  StagedUpdate::WriteReplacing(KResourceModule::DocumentPath() + Version::TransferedVersionFileName,
                 std::string(ValueText::Trim(version)));
  SetLocalVersion(version);
}

void GameVersion::CleanHotUpdateStatus() {
  try {
    setTransferVersion();
  } catch (const std::exception& e) {
    // A failed version reset does not stop the list from being deleted below. The static version
    // fields keep their values until initVars runs again.
    Log::Error("CleanHotUpdateStatus: {0}", e.what());
  }
  std::error_code ec;
  fs::remove(fs::path(KResourceModule::DocumentPath()) / versionListPath(), ec);
}

}  // namespace Halvorn
