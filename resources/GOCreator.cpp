/*
 * Copies the request's handle in Init, then makes the object in LoadSync, which leaves Finished or
 * Error in state_ and the object, if any, in _go for GetResult. A synchronous request gets to
 * LoadSync through BeginProcess, whose task is already complete when it returns. Failures are
 * logged and turned into the Error state, so exceptions from Instantiate do not reach the queue.
 */
#include "resources/GOCreator.h"

#include <exception>

#include "core/Log.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/GameObjectTemplate.h"
#include "resources/AssetBundleInfo.h"

namespace Halvorn::Framework::ResAssets::LoadHelper {

namespace {
const char* Flag(bool value) { return value ? "True" : "False"; }
}  // namespace

std::any GOCreator::GetResult() const {
  if (!_go) return {};
  return _go;
}

void GOCreator::Init(const Utility::AsyncQueue::IQueueItemSource& source, Engine::CancellationToken,
                     LoadQueuePriority priority, bool isAsync, const std::type_info&) {
  _sourceInfo = dynamic_cast<const AssetRawInfo&>(source);
  priority_ = priority;
  isAsync_ = isAsync;
  state_ = QueueItemState::InQueue;
  // Comes last because LoadSync reads _sourceInfo and overwrites the InQueue state set just above.
  if (isAsync_) LoadSync();
}

Engine::Task<bool> GOCreator::BeginProcess(Engine::TimeoutController&) {
  LoadSync();
  return Engine::Task<bool>::FromResult(state_ == QueueItemState::Finished);
}

void GOCreator::LoadSync() {
  const std::string& name = _sourceInfo.SourcePath();
  auto fail = [this](std::string_view message, const auto&... args) {
    Log::Error(message, args...);
    state_ = QueueItemState::Error;
  };
  auto prefab = _sourceInfo.GO();
  if (!prefab || prefab->IsDestroyed()) return fail("Prefab is null in GOCreator: {0}", name);
  const auto& record = _sourceInfo.BundleInfo();
  if (!record) return fail("BundleInfo is null in GOCreator: {0}", name);
  const bool loaded = record->Loaded();
  if (!loaded || record->BundleReleased)
    return fail("Bundle is not loaded or released in GOCreator: {0} Loaded={1} Released={2}", name, Flag(loaded),
                Flag(record->BundleReleased));
  if (!record->ab || record->ab->IsDestroyed()) return fail("AssetBundle is null in GOCreator: {0}", name);

  // The refused cases have all returned by now, so none of them owes a release. From here both
  // catch clauses swallow what is thrown, and control reaches the single ReleaseAssetInfo(1) that
  // balances this retain.
  record->RetainAssetInfo();
  record->Touch();
  try {
    auto current = _sourceInfo.GO();
    _go = current ? current->Instantiate() : Engine::Ref<Engine::GameObject>();
    if (_go)
      state_ = QueueItemState::Finished;
    else
      fail("Object.Instantiate returned null: {0}", name);
  } catch (const std::exception& e) {
    fail("Exception during Instantiate: {0}, Error: {1}", name, e.what());
  } catch (...) {
    fail("Exception during Instantiate: {0}, Error: {1}", name, "unknown error");
  }
  record->ReleaseAssetInfo(1);
}

}  // namespace Halvorn::Framework::ResAssets::LoadHelper
