/*
 * Loads the dependencies of one bundle through ResMgr and keeps the references taken in balance. A
 * load that runs to its end passes through Finish, or through the release in BeginProcess when the
 * item was settled in the meantime. A synchronous touch during an asynchronous load starts a
 * second load instead of waiting for the first.
 */
#include "resources/DepBundleLoader.h"

#include "resources/ResMgr.h"

namespace Halvorn::Framework::ResAssets::LoadHelper {

void DepBundleLoader::Init(const Utility::AsyncQueue::IQueueItemSource& source, Engine::CancellationToken cancelToken,
                           LoadQueuePriority priority, bool isAsync, const std::type_info& resultType) {
  BundleQueueItem::Init(source, std::move(cancelToken), priority, isAsync, resultType);
  if (ResMgr::Instance().HasBundleDependency(BundleInfo.BundleName)) {
    if (!IsAsync()) LoadBundleSync().Forget();
    return;
  }
  ResMgr::LogBundleInfo("Bundle 没有依赖 {0}", BundleInfo.BundleName);
  state_ = QueueItemState::Finished;
}

// Despite its name this loads in the item's own mode; the callers here use it only when that mode
// is synchronous.
Engine::Task<void> DepBundleLoader::LoadBundleSync() {
  Finish(co_await ResMgr::Instance().LoadBundleDependency(BundleInfo.BundleName, IsAsync(), Priority()));
}

Engine::Task<bool> DepBundleLoader::BeginProcess(Engine::TimeoutController&) {
  if (State() == QueueItemState::Finished) co_return true;
  if (!IsAsync()) {
    LoadBundleSync().Forget();
    co_return IsSuccessDone();
  }
  const bool ok = co_await ResMgr::Instance().LoadBundleDependency(BundleInfo.BundleName, IsAsync(), Priority());
  // After a successful touch two sets have been taken and one goes back here; after a failed touch
  // Finish has already returned the other, so none remains.
  if (IsDone()) {
    // Finished meanwhile by a synchronous touch or an earlier start: this load's set goes back.
    ResMgr::Instance().ReleaseBundleDependency(BundleInfo.BundleName);
  } else {
    Finish(ok);
  }
  co_return IsSuccessDone();
}

void DepBundleLoader::Touch(bool isAsync, LoadQueuePriority) {
  ResMgr::LogBundleInfo("Begin Touch DepBundleLoader {0} {1} {2}", BundleInfo.BundleName, isAsync, IsAsync());
  if (IsAsync() && !isAsync && !IsDone()) TouchSync().Forget();
}

Engine::Task<void> DepBundleLoader::TouchSync() {
  // Passes false rather than IsAsync(), because the item itself stays asynchronous while the
  // touching request needs its result now.
  const bool ok = co_await ResMgr::Instance().LoadBundleDependency(BundleInfo.BundleName, false, Priority());
  ResMgr::LogBundleInfo("end Touch DepBundleLoader {0} {1}", BundleInfo.BundleName, ok);
  Finish(ok);
}

void DepBundleLoader::Finish(bool ok) {
  state_ = ok ? QueueItemState::Finished : QueueItemState::Error;
  if (!ok) ResMgr::Instance().ReleaseBundleDependency(BundleInfo.BundleName);
}

}  // namespace Halvorn::Framework::ResAssets::LoadHelper
