// ResMgr's bundle side: the path-to-bundle lookup, the record cache, bundle requests and their
// dependencies, the device path of a bundle file, on-demand downloads, the completion hand-off
// and the load-queue set with its cancellation source; and the reset of all of it.
#include <algorithm>
#include <exception>

#include "core/Log.h"
#include "core/SafePath.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/AssetBundleManifest.h"
#include "platform/engine/EngineLog.h"
#include "queues/QueueLog.h"
#include "resources/AssetLoader.h"
#include "resources/BundleConfig.h"
#include "resources/BundleDownloader.h"
#include "resources/BundleLoader.h"
#include "resources/DepBundleLoader.h"
#include "resources/GOCreator.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr.h"

namespace Halvorn {

namespace {

using Framework::ResAssets::LoadHelper::AssetLoader;
using Framework::ResAssets::LoadHelper::BundleDownloader;
using Framework::ResAssets::LoadHelper::BundleLoader;
using Framework::ResAssets::LoadHelper::BundleRawInfo;
using Framework::ResAssets::LoadHelper::DepBundleLoader;
using Framework::ResAssets::LoadHelper::GOCreator;
using Framework::ResAssets::LoadHelper::ResourceQueue;
using Framework::Utility::AsyncQueue::QueueLog;

using ResourceQueueSet = ResourceQueue<BundleDownloader, BundleLoader, DepBundleLoader, AssetLoader, GOCreator>;

// Resolves asset paths and bundle names to shared AssetBundleInfo records, cached by bundle name,
// and passes load, release and download requests on to them. Dependencies come from the manifest,
// which is loaded on first need; each one is loaded and counted through its own record.
// Asynchronous work takes its token from cancelCts, which CancelLoadTask cancels and replaces.
// Download completions pass through a mutex-guarded queue and run when ProcessDownloadCompletions
// is called.
constexpr int kMaxDownload = 4, kMaxLoad = 30, kMaxDep = 40, kMaxAsset = 30, kMaxGO = 40;

// The part of `key` before its last separator, backslashes as slashes, no trailing slashes.
std::string ParentDirectory(const std::string& key) {
  const size_t cut = key.find_last_of("/\\");
  // An empty result tells GetBundleNameTuple to stop climbing. Otherwise the result is shorter
  // than the key, so the climb must end.
  if (cut == std::string::npos) return {};
  std::string parent = key.substr(0, cut);
  std::replace(parent.begin(), parent.end(), '\\', '/');
  while (!parent.empty() && parent.back() == '/') parent.pop_back();
  return parent;
}

// Without a manifest the list is empty, so the bundle is treated as having no dependencies. The
// first call may load the manifest synchronously.
std::vector<std::string> Dependencies(const std::string& bundleName) {
  auto manifest = ResMgr::BundleManifest();
  return manifest ? manifest->GetAllDependencies(bundleName) : std::vector<std::string>{};
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

ResMgr::ResMgr() {
  QueueLog::Info = [](const std::string& message) { Log::Info(message); };
  QueueLog::Warning = [](const std::string& message) { Log::Warning(message); };
  QueueLog::Error = [](const std::string& message) { Log::Error(message); };
  QueueLog::BundleInfo = [](const std::string& message) { LogBundleInfo(message); };
  // The switch is a function, not a copied value, so a later change of DoLogInfo takes effect.
  QueueLog::BundleInfoOn = [] { return DoLogInfo; };
}

// The two maps run in opposite directions: BundleNameMap leads from path to bundle name,
// BundlePathMap from bundle name to directory. The returns swap the fields accordingly, so the
// result is (bundle name, directory) in both cases.
ResMgr::BundleNameTuple ResMgr::GetBundleNameTuple(const std::string& path, bool isDep) {
  const std::string lower = BundleConfig::ToLower(path);
  const auto map = isDep ? BundleConfig::BundlePathMap() : BundleConfig::BundleNameMap();
  if (!map) {
    if (!isDep) LogBundleInfo("null bundle path " + lower);
    return {};
  }
  std::string key = lower;
  auto found = map->find(key);
  // Climbs until a mapped key is found, so the deepest mapped directory wins: "UI/Icons/Sword.png"
  // is tried as "ui/icons/sword.png", then "ui/icons", then "ui".
  while (found == map->end()) {
    key = ParentDirectory(key);
    if (key.empty()) break;
    found = map->find(key);
  }
  if (found == map->end()) {
    LogBundleInfo((isDep ? "null dirname path " : "null bundle path ") + lower);
    return {};
  }
  // An empty value is only logged here. For an asset path it is the bundle name, which
  // GetAssetBundleInfo rejects; for a dependency it is merely an empty directory.
  if (found->second.empty()) LogBundleInfo(path);
  if (isDep) return {found->first, found->second};
  return {found->second, found->first};
}

std::shared_ptr<AssetBundleInfo> ResMgr::GetAssetBundleInfo(const std::string& assetPath, bool disableCreate,
                                                            bool isDep) {
  auto [name, directory] = GetBundleNameTuple(assetPath, isDep);
  // An empty bundle name names no bundle file.
  if (!name || name->empty()) return nullptr;
  // The key is the bundle name, not the requested path, so all assets of one bundle share a record
  // and its counts.
  if (auto cached = bundleInfoCaches.find(*name); cached != bundleInfoCaches.end()) return cached->second;
  if (disableCreate) {
    LogBundleInfo("Bundle Info Null Path {0}", assetPath);
    return nullptr;
  }
  // Passing this makes the manager the record's owner, which gives it a dependency stage; the
  // manifest's record passes nullptr instead.
  auto record = std::make_shared<AssetBundleInfo>(*name, directory.value_or(""), cancelCts.Token(), this);
  bundleInfoCaches.emplace(*name, record);
  return record;
}

// The record is returned even when its bundle failed to load, so a caller must check Loaded() as
// well as null, as GetAsset does.
std::shared_ptr<AssetBundleInfo> ResMgr::LoadBundle(const std::string& bundleOrAssetPath, bool loadAllAssets,
                                                    LoadQueuePriority priority) {
  auto record = GetAssetBundleInfo(bundleOrAssetPath, false, false);
  if (!record) {
    LogBundleInfo("LoadBundle GetAssetBundleInfo failed " + bundleOrAssetPath);
    return nullptr;
  }
  record->LoadBundle(false, false, priority).Forget();  // synchronous: done within the call
  if (loadAllAssets) record->LoadAllAssets();
  return record;
}

Engine::Task<std::shared_ptr<AssetBundleInfo>> ResMgr::LoadBundleAsync(const std::string& bundleOrAssetPath,
                                                                       bool loadAllAssets, LoadQueuePriority priority) {
  auto record = GetAssetBundleInfo(bundleOrAssetPath, false, false);
  if (!record) {
    LogBundleInfo("LoadBundleAsync GetAssetBundleInfo failed " + bundleOrAssetPath);
    co_return nullptr;
  }
  auto bundle = co_await record->LoadBundle(false, true, priority);
  // A failed load skips the assets but still returns the record, so here too the caller has to
  // test Loaded().
  if (loadAllAssets && bundle) co_await record->LoadAllAssetsAsync();
  co_return record;
}

std::shared_ptr<Engine::AssetBundle> ResMgr::GetAssetBundle(const std::string& bundleOrAssetPath, bool loadAllAssets) {
  auto record = GetAssetBundleInfo(bundleOrAssetPath, loadAllAssets, false);
  if (!record) return nullptr;
  // The synchronous load finishes inside the call, which is why ab can be read right after it.
  if (!record->ab) record->LoadBundle(false, false, LoadQueuePriority::Normal).Forget();
  return record->ab;
}

void ResMgr::ReleaseBundle(const std::string& bundlePath, bool Unload) {
  // Releasing a bundle nobody loaded must not create (and count down) a record.
  auto record = GetAssetBundleInfo(bundlePath, true, false);
  if (!record) return;
  // Erased before the release, so a request arriving meanwhile gets a fresh record instead of the
  // one being unloaded. The local pointer keeps the old record alive until the end.
  if (Unload) bundleInfoCaches.erase(record->bundleName);
  record->Release(Unload);
}

Engine::Task<bool> ResMgr::LoadBundleDependency(AssetBundleInfo& bundle, bool isAsync, LoadQueuePriority priority) {
  if (bundle.Loaded()) return Engine::Task<bool>::FromResult(true);
  return LoadBundleDependency(BundleConfig::ToLower(bundle.bundleName), isAsync, priority);
}

// Succeeds only if every dependency is mapped and, cycles aside, loaded. An unmapped one does not
// stop the others: with a, b and c listed and b unmapped, a and c are still loaded, but the result
// is false.
Engine::Task<bool> ResMgr::LoadBundleDependency(const std::string& bundleName, bool isAsync,
                                                LoadQueuePriority priority) {
  const std::string name = bundleName;  // the argument may not outlive a suspension
  auto parent = GetAssetBundleInfo(name, true, true);
  if (parent && parent->Loaded()) {
    LogBundleInfo("Load Dep Bundle {0} {1} but Loaded {2}", name, parent->bundleName, true);
    co_return true;
  }
  bool complete = true;
  std::vector<std::shared_ptr<AssetBundleInfo>> kept;
  std::vector<Engine::Task<std::shared_ptr<Engine::AssetBundle>>> loads;
  for (const std::string& dependency : Dependencies(name)) {
    auto record = GetAssetBundleInfo(dependency, false, true);
    if (!record) {
      Log::Error("the manifest names {1} as a dependency of {0}, but no bundle of that name is mapped", name, dependency);
      complete = false;
      continue;
    }
    // Example: A and B need each other. Loading A starts B, whose list names A again; A's stage is
    // running and its list contains B, so A is only counted. It is left out of kept, since it
    // cannot be loaded before B finishes. A running stage alone is no cycle: another chain may be
    // loading that bundle, and it can be waited for.
    if (record->DependencyStageRunning() && Contains(Dependencies(dependency), name)) {
      // A cycle: the dependency is already being loaded further up this chain and its file is
      // open; entering it again would wait for this very load.
      record->RetainDep();
      continue;
    }
    if (isAsync) {
      // Asynchronous loads are all started first and awaited together below; the synchronous
      // branch finishes each one before the next.
      loads.push_back(record->LoadBundle(true, true, priority));
      LogBundleInfo("Load Dep Bundle {0} > {1} ", name, record->BundlePath.RelativePath);
    } else {
      LogBundleInfo("Load Dep Bundle {0} > {1} ", name, record->BundlePath.RelativePath);
      record->LoadBundle(true, false, priority).Forget();
    }
    kept.push_back(std::move(record));
  }
  // The token lets CancelLoadTask end this wait too.
  if (!loads.empty()) co_await Engine::AttachExternalCancellation(Engine::WhenAll(std::move(loads)), cancelCts.Token());
  // The tasks' results are not used; the records themselves show whether each bundle is open.
  for (const auto& record : kept) {
    if (!record->Loaded()) {
      LogBundleInfo("Load Dep Bundle failed {0} > {1} ", name, record->BundlePath.RelativePath);
      co_return false;
    }
  }
  co_return complete;
}

void ResMgr::ReleaseBundleDependency(AssetBundleInfo& bundle) {
  ReleaseBundleDependency(BundleConfig::ToLower(bundle.bundleName));
}

// Gives back one dependency count per manifest entry, matching LoadBundleDependency, including the
// RetainDep of a cycle. Records are looked up without creation, and a missing one is logged while
// the rest are still released.
void ResMgr::ReleaseBundleDependency(const std::string& bundleName) {
  for (const std::string& dependency : Dependencies(bundleName)) {
    if (auto record = GetAssetBundleInfo(dependency, true, true)) {
      LogBundleInfo("Release Dep Bundle {0} > {1} ", bundleName, record->BundlePath.RelativePath);
      record->ReleaseDep();
    } else {
      LogBundleInfo("Release Dep Bundle {0} > {1} failed ", bundleName, dependency);
    }
  }
}

bool ResMgr::HasBundleDependency(const std::string& bundleName) {
  // Local reading answers before the manifest is touched, so no manifest load is triggered.
  if (IsReadFromLocal()) return false;
  return !Dependencies(BundleConfig::ToLower(bundleName)).empty();
}

std::optional<std::string> ResMgr::GetBundleDevicePath(const std::string& bundlePath, const std::string& /*dirName*/,
                                                       bool isReadDirect, bool /*useStreaming*/) {
  if (isReadDirect) return std::nullopt;
  const std::string rel = KResourceModule::BundlesPathRelative() + bundlePath;
  // Paths under dynamicres/ go straight to the document folder with no existence check, so the
  // returned file may not be there yet.
  if (bundlePath.starts_with("dynamicres/")) return KResourceModule::DocumentPath() + rel;
  std::optional<std::string> full;
  if (KResourceModule::GetResourceFullPath(rel, false, full, false) != GetResourceFullPathType::Invalid && full)
    return full;
  Log::Error("LoadBundleFromFile failed, file not exists!, relPath: {0}", bundlePath);
  return std::nullopt;
}

Engine::Task<bool> ResMgr::DownloadDynamicFile(const std::string& filePath, LoadQueuePriority priority) {
  // The path comes from Lua: it becomes a file in the document folder only when it stays inside.
  if (const std::string problem = SafePath::Problem(filePath); !problem.empty()) {
    Log::Error("DownloadDynamicFile: refused path \"{0}\": {1}", filePath, problem);
    // A finished task holding false lets an awaiting caller treat the refusal like a failed
    // download.
    return Engine::Task<bool>::FromResult(false);
  }
  const BundleRawInfo source(filePath, filePath, ResourcePath(filePath, false).UnsafePathInDocument(), true);
  return ResQueue().Download().Enqueue(source, cancelCts.Token(), priority, true);
}

Engine::Task<bool> ResMgr::DownloadBundleAsync(const std::string& bundleOrAssetPath, LoadQueuePriority priority) {
  auto record = GetAssetBundleInfo(bundleOrAssetPath, false, false);
  if (!record) co_return false;
  co_return co_await record->DownloadBundleAsync(true, priority);
}

// Differs from DownloadBundleAsync in the lookup: the argument is matched against bundle names in
// BundlePathMap rather than asset paths in BundleNameMap.
Engine::Task<bool> ResMgr::DownloadBundleFromPathAsync(const std::string& bundleOrAssetPath,
                                                       LoadQueuePriority priority) {
  auto record = GetAssetBundleInfo(bundleOrAssetPath, false, true);
  if (!record) co_return false;
  co_return co_await record->DownloadBundleAsync(true, priority);
}

void ResMgr::EnqueueDownloadCompletion(std::function<void()> runOnMainThread) {
  if (!runOnMainThread) return;
  std::lock_guard<std::mutex> lock(_downloadCompletionMutex);
  _downloadCompletionQueue.push_back(std::move(runOnMainThread));
}

// Runs at most MaxDownloadCompletionsPerFrame actions per call, oldest first; the rest stay queued
// for the next call.
void ResMgr::ProcessDownloadCompletions() {
  for (int i = 0; i < MaxDownloadCompletionsPerFrame; ++i) {
    std::function<void()> action;
    {
      // The lock ends with this block, before the action runs. An action may therefore enqueue
      // another completion; with the mutex still held, that would deadlock.
      std::lock_guard<std::mutex> lock(_downloadCompletionMutex);
      if (_downloadCompletionQueue.empty()) return;
      action = std::move(_downloadCompletionQueue.front());
      _downloadCompletionQueue.pop_front();
    }
    // A throwing action is logged and uses up its turn, but does not keep the following ones from
    // running.
    try {
      action();
    } catch (const std::exception& e) {
      Log::Error("ProcessDownloadCompletions: {0}", e.what());
    } catch (...) {
      Log::Error("ProcessDownloadCompletions: {0}", "unknown error");
    }
  }
}

size_t ResMgr::PendingDownloadCompletions() {
  std::lock_guard<std::mutex> lock(_downloadCompletionMutex);
  return _downloadCompletionQueue.size();
}

ResMgr::IResourceQueue& ResMgr::ResQueue() {
  if (!_ResQueue) {
    // Must come before the queues are built: the constructor behind Instance() installs the
    // QueueLog functions.
    Instance();  // the queues' log hooks
    // The limits follow the order of ResourceQueueSet's template arguments, from BundleDownloader
    // to GOCreator; swapping two would compile unnoticed.
    _ResQueue = std::make_unique<ResourceQueueSet>(kMaxDownload, kMaxLoad, kMaxDep, kMaxAsset, kMaxGO, cancelCts);
  }
  return *_ResQueue;
}

void ResMgr::CancelLoadTask() {
  cancelCts.Cancel();
  Engine::EngineLog::LogDebug("已申请取消所有资源加载相关任务！");
  // Replacing the source comes after the cancel: tokens handed out earlier stay cancelled, while
  // new requests get a live one. Without it, later loads would start already cancelled.
  cancelCts = Engine::CancellationTokenSource();
}

// Tries at most two loads: the current file, then, after a reset of the update status, the one
// found by the renewed search strategy. Success is cached in _assetBundleManifest, failure in
// _manifestMissing.
std::shared_ptr<Engine::AssetBundleManifest> ResMgr::BundleManifest() {
  if (_assetBundleManifest) return _assetBundleManifest;
  // With no loadable manifest at all the fallback below (status clean-up with file writes, two
  // failing loads) runs once per reset, not for every bundle request.
  if (_manifestMissing) return nullptr;
  const std::string name = KResourceModule::BuildPlatformName();
  LogBundleInfo("Load bundle manifest: " + name);
  // The manifest's own record: no owner, so no dependency stage, and not cached.
  auto load = [&name] {
    auto record = std::make_shared<AssetBundleInfo>(name, name, cancelCts.Token(), nullptr);
    record->SetLoadType(AssetBundleLoadType::Online);
    record->LoadBundle(false, false, LoadQueuePriority::Normal).Forget();
    if (record->ab) _assetBundleManifest = record->ab->LoadAsset<Engine::AssetBundleManifest>("AssetBundleManifest");
    return record;
  };
  auto first = load();
  if (_assetBundleManifest) return _assetBundleManifest;
  // A damaged downloaded manifest: back to the packaged files and read the packaged one.
  if (CleanHotUpdateStatus) CleanHotUpdateStatus();
  SetFileSearchStrategy();
  // Lets go of the first attempt's bundle before a bundle of the same name is opened again.
  first->Release(true);
  load();
  _manifestMissing = !_assetBundleManifest;
  return _assetBundleManifest;
}

}  // namespace Halvorn
