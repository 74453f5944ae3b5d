/*
 * Loads one asset bundle in stages: download, bundle file, then dependencies. Each stage sets a
 * flag when it succeeds, so a later `LoadBundle` repeats only what is missing. Every `LoadBundle`
 * call also takes a reference, which the caller gives back with `ReleaseAssetInfo` or
 * `Release(false)`. `Release(true)` may arrive while a load is suspended; the load then sees
 * `BundleReleased` after its current stage and gives back what that stage obtained. The setters
 * rebuild the path and the `BundleInfo` that the queues receive.
 */
#include "resources/AssetBundleInfo.h"

#include "core/AppEntry.h"
#include "core/Log.h"
#include "core/SafePath.h"
#include "core/Util.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Time.h"
#include "resources/ResMgr.h"

namespace Halvorn {

namespace {

constexpr float kIdleSeconds = 30.f;

// Lowers a counter for as long as a stage runs, however it ends.
class RunningStage {
 public:
  explicit RunningStage(int& counter) : counter_(counter) { ++counter_; }
  ~RunningStage() { --counter_; }
  // A copy would lower the counter a second time for a single increment.
  RunningStage(const RunningStage&) = delete;
  RunningStage& operator=(const RunningStage&) = delete;

 private:
  int& counter_;
};

}  // namespace

// `BundleName` must be declared before `bundleName` in the class: members are initialized in
// declaration order, and `bundleName` moves `bundlePath` away.
AssetBundleInfo::AssetBundleInfo(std::string bundlePath, std::string dirName, Engine::CancellationToken _cancelToken,
                                 IAssetBundleSource* _dataSource)
    : BundleName(bundlePath, false), BundlePath(std::move(dirName), false), bundleName(std::move(bundlePath)),
      cancelToken(std::move(_cancelToken)), dataSource(_dataSource) {
  _isReadDirect = ResMgr::IsReadDirect();
  _loadType = AssetBundleLoadType::Online;
  // In the editor, bundles come from the app's resources unless an `AppEntry` exists and asks for
  // bundle loading; a missing entry counts as no.
  if (Util::IsEditor()) {
    const AppEntry* app = AppEntry::Current();
    _loadType = app && app->EditorLoadBundle ? AssetBundleLoadType::Online : AssetBundleLoadType::BundleResource;
  }
  UpdatePath();
}

void AssetBundleInfo::SetIsReadDirect(bool value) {
  if (value == _isReadDirect) return;
  _isReadDirect = value;
  UpdatePath();
}

// The type also selects the queue in `DoLoadBundleByQueue`. The stage flags are left alone, so a
// bundle that is already loaded is not loaded again from the new path.
void AssetBundleInfo::SetLoadType(AssetBundleLoadType value) {
  if (value == _loadType) return;
  _loadType = value;
  UpdatePath();
}

void AssetBundleInfo::SetUseStreaming(bool value) {
  if (value == _useStreaming) return;
  _useStreaming = value;
  UpdatePath();
}

bool AssetBundleInfo::Loaded() const {
  ResMgr::LogBundleInfo("Is Loaded  bundle {0} {1} {2} {3}", bundleName, DownloadFinish, DepLoadFinish,
                        BundleLoadFinish);
  return DownloadFinish && DepLoadFinish && BundleLoadFinish;
}

// Derives `DevicePath` from the load type and the name. A refused name leaves it empty, yet
// `BundleInfo` is still rebuilt, so it never keeps an older path.
void AssetBundleInfo::UpdatePath() {
  if (const std::string problem = SafePath::Problem(bundleName); !problem.empty()) {
    // A name from bundle data never leads outside the bundle folder.
    Log::Error("bundle name {0} refused: {1}", bundleName, problem);
    DevicePath.reset();
  } else {
    switch (_loadType) {
      case AssetBundleLoadType::BundleResource:
      case AssetBundleLoadType::StreamingAssets:
        DevicePath = BundleName.PathInApp();
        break;
      case AssetBundleLoadType::Online: {
        const AppEntry* app = AppEntry::Current();
        // Dynamic bundles use the document folder, except in an editor that does not download
        // them, where they are read from the app.
        if (!BundleName.IsDynamic())
          DevicePath = BundleName.CurrentPath();
        else if (!Util::IsEditor() || (app && app->EditorDownloadDynamic))
          DevicePath = BundleName.UnsafePathInDocument();
        else
          DevicePath = BundleName.PathInApp();
        break;
      }
    }
  }
  ResMgr::LogBundleInfo("Update Path {0} {1}", bundleName, DevicePath);
  BundleInfo = Framework::ResAssets::LoadHelper::BundleRawInfo(BundleName.RelativePath, BundlePath.RelativePath,
                                                               DevicePath, BundleName.IsDynamic());
}

// The reference is taken before anything can fail and is not returned on failure, so a caller that
// gets null still owes a release.
Engine::Task<std::shared_ptr<Engine::AssetBundle>> AssetBundleInfo::LoadBundle(bool fromDep, bool isAsync,
                                                                               LoadQueuePriority priority) {
  // Keeps this record alive across the awaits, even if its other owners let go meanwhile.
  auto self = shared_from_this();
  ResMgr::LogBundleInfo("Load Bundle {0} {1}", DevicePath, isAsync);
  RetainRefCount(fromDep);
  if (Loaded()) co_return ab;
  if (!co_await DownloadBundleAsync(isAsync, priority)) {
    Log::Error("download {0} failed", BundlePath.RelativePath);
    co_return nullptr;
  }
  if (BundleReleased) co_return nullptr;
  if (!co_await DoLoadBundleByQueue(false, isAsync, priority)) {
    Log::Error("load bundle {0} failed", BundlePath.RelativePath);
    co_return nullptr;
  }
  // `Release(true)` ran while the file was loading and found `BundleLoadFinish` false, so it
  // dropped nothing. The bundle that arrived since is dropped here.
  if (BundleReleased) {
    DropBundle();
    co_return nullptr;
  }
  if (!co_await DoLoadDepBundle(false, isAsync, priority)) {
    Log::Error("load dep bundle {0} failed", BundlePath.RelativePath);
    co_return nullptr;
  }
  if (BundleReleased) {
    // Released while its dependencies loaded: the references that stage took go back now.
    DropBundle();
    // The earlier call from `Release` returned at once because `DepLoadFinish` was still false;
    // the finished stage has set it since.
    UnloadDependency();
    co_return nullptr;
  }
  co_return ab;
}

void AssetBundleInfo::DropBundle() {
  if (!ab) return;
  // A record made for the same bundle after this one was released joins the same file load (or
  // was handed its bundle): the engine bundle is that record's now.
  auto current = ResMgr::bundleInfoCaches.find(bundleName);
  // The running stage counts as well as an equal `ab`, because a record still waiting for the
  // shared load has no bundle stored yet. Unloading then would take the bundle from it.
  const bool heldByLive = current != ResMgr::bundleInfoCaches.end() && current->second.get() != this &&
                          !current->second->Released() &&
                          (current->second->ab == ab || current->second->BundleStageRunning());
  if (!heldByLive) ab->Unload(true);
  ab.reset();
}

void AssetBundleInfo::LoadAllAssets() {
  LoadBundle(false, false, LoadQueuePriority::Normal).Forget();
  // Gives back the reference `LoadBundle` took. Passing false only lowers the count, so `ab` stays
  // usable on the next line.
  Release(false);
  if (ab) ab->LoadAllAssets();
}

Engine::Task<void> AssetBundleInfo::LoadAllAssetsAsync() {
  auto self = shared_from_this();
  co_await LoadBundle(false, true, LoadQueuePriority::Normal);
  Release(false);
  if (ab) co_await Framework::ResAssets::LoadHelper::AwaitOperation(ab->LoadAllAssetsAsync(), cancelToken);
}

Engine::Task<bool> AssetBundleInfo::DownloadBundleAsync(bool isAsync, LoadQueuePriority priority) {
  if (!BundleName.IsDynamic()) {
    DownloadFinish = true;
    co_return true;
  }
  // Tested before `DownloadFinish`, so a synchronous request for a dynamic bundle fails even after
  // a download. A fully loaded bundle never gets here, since `LoadBundle` returns it earlier.
  if (!isAsync) {
    Log::Error("动态资源只能使用异步接口{0}\n {1}", BundlePath.RelativePath, ResMgr::LuaTraceback());
    co_return false;
  }
  if (DownloadFinish) {
    ResMgr::LogBundleInfo("bundle {0} is downloaded", bundleName);
    co_return true;
  }
  auto self = shared_from_this();
  const bool ok = co_await ResMgr::ResQueue().Download().Enqueue(BundleInfo, cancelToken, priority, true);
  // A failure leaves the flag false, so the next call enqueues the download again.
  DownloadFinish = ok;
  co_return ok;
}

Engine::Task<bool> AssetBundleInfo::DoLoadBundleByQueue(bool, bool isAsync, LoadQueuePriority priority) {
  if (BundleLoadFinish) co_return true;
  auto self = shared_from_this();
  // Declared after `self`, so it is destroyed first and the counter it refers to still exists.
  // `DropBundle` of another record reads this state through `BundleStageRunning`.
  RunningStage running(_bundleStageRunning);
  auto& queues = ResMgr::ResQueue();
  auto& queue = _loadType == AssetBundleLoadType::Online ? queues.Raw() : queues.Bundle();
  const auto [ok, bundle] =
      co_await queue.Enqueue<std::shared_ptr<Engine::AssetBundle>>(BundleInfo, cancelToken, priority, isAsync);
  // Two calls can both pass the first test while neither has finished. The first to resume stores
  // `ab`; the second leaves it in place.
  if (BundleLoadFinish) co_return true;  // another request stored its bundle meanwhile
  ResMgr::LogBundleInfo("load bundle {0} {1} {2}", BundlePath.RelativePath, ok ? "success" : "failed",
                        bundle != nullptr);
  if (!ok) co_return false;
  ab = bundle;
  BundleLoadFinish = true;
  co_return true;
}

Engine::Task<bool> AssetBundleInfo::DoLoadDepBundle(bool, bool isAsync, LoadQueuePriority priority) {
  // Without a data source there are no dependencies to resolve, and the stage counts as done.
  if (!dataSource) {
    DepLoadFinish = true;
    co_return true;
  }
  if (DepLoadFinish) co_return true;
  auto self = shared_from_this();
  RunningStage running(_depStageRunning);
  ResMgr::LogBundleInfo("begin load dep bundle {0} {1}", bundleName, DepLoadFinish);
  const bool ok = co_await ResMgr::ResQueue().Dep().Enqueue(BundleInfo, cancelToken, priority, isAsync);
  ResMgr::LogBundleInfo("load dep bundle {0} {1}", bundleName, ok ? "success" : "failed");
  DepLoadFinish = ok;
  co_return ok;
}

void AssetBundleInfo::RetainAssetInfo() {
  ++refCount;
  ResMgr::LogBundleInfo("Retain asset Bundle Info {0} {1}", BundlePath.RelativePath, refCount);
}

void AssetBundleInfo::RetainDep() {
  ++refCount;
  ResMgr::LogBundleInfo("Retain Bundle Info {0} {1}", BundlePath.RelativePath, refCount);
}

// Both kinds raise the same counter and differ only in the log text, so the count does not tell
// who holds a reference.
void AssetBundleInfo::RetainRefCount(bool fromDep) {
  if (fromDep)
    RetainDep();
  else
    RetainAssetInfo();
}

// Moves the unload time to 30 seconds from now: at time 100 it becomes 130.
void AssetBundleInfo::Touch() { UnloadAt = Engine::Time::time + kIdleSeconds; }

void AssetBundleInfo::ReleaseAssetInfo(uint32_t _refCount) {
  Touch();
  // Releasing 3 with 2 held logs an error and stops at 0, where an unsigned subtraction would wrap
  // to a huge count.
  if (_refCount > refCount) {
    Log::Error("Release Bundle Info Error {0} _refCount {1}>{2}", BundlePath.RelativePath, _refCount, refCount);
    refCount = 0;
  } else {
    refCount -= _refCount;
  }
  ResMgr::LogBundleInfo("Release Bundle Info {0} {1} {2}", BundlePath.RelativePath, refCount, _refCount);
}

void AssetBundleInfo::ReleaseDep() {
  if (refCount == 0) {
    // The count is unsigned: a release of nothing held must not wrap it.
    Log::Error("Release Bundle Info Error {0} _refCount {1}>{2}", BundlePath.RelativePath, 1u, refCount);
  } else {
    --refCount;
  }
  ResMgr::LogBundleInfo("Release Bundle Info {0} {1}", BundlePath.RelativePath, refCount);
}

// With false this gives back one reference and unloads nothing. With true it tears the record down
// whatever the count is, and `BundleReleased` tells a suspended `LoadBundle` to stop.
void AssetBundleInfo::Release(bool Unload) {
  if (!Unload) {
    ReleaseDep();
    return;
  }
  if (BundleLoadFinish) DropBundle();
  BundleReleased = true;
  UnloadBundle();
  UnloadDependency();
}

// Lets go of the bundle without unloading it and clears the stage flags; the reference count and
// the paths stay.
void AssetBundleInfo::ResetState() {
  ab.reset();
  DownloadFinish = DepLoadFinish = BundleLoadFinish = BundleReleased = false;
}

void AssetBundleInfo::UnloadBundle() {
  if (!dataSource) return;
  // The handles are held weakly, so those already gone are skipped.
  for (const auto& weak : CachedAsset)
    if (auto handle = weak.lock()) handle->DelFromCache(*dataSource);
}

void AssetBundleInfo::UnloadDependency() {
  if (!DepLoadFinish) return;
  if (dataSource) dataSource->ReleaseBundleDependency(*this);
  // Clearing the flag makes a second call return early, so the dependencies are given back once
  // per successful load.
  DepLoadFinish = false;
}

}  // namespace Halvorn
