/*
 * Produces an asset by calling ProjectAssetReader and passing the value to UpdateState, after a
 * frame delay for asynchronous requests.
 */
#include "resources/EditorAssetLoader.h"

#include "resources/ResMgr.h"

namespace Halvorn::Framework::ResAssets::LoadHelper {

Engine::Task<bool> EditorAssetLoader::BeginProcess(Engine::TimeoutController&) {
  if (State() == QueueItemState::Finished) co_return true;
  if (IsAsync()) co_await ResMgr::CancelAbleFrameDelay(0);
  LoadAssetSync();
  co_return IsSuccessDone();
}

void EditorAssetLoader::Touch(bool isAsync, LoadQueuePriority) {
  if (IsAsync() && !isAsync) LoadAssetSync();
}

void EditorAssetLoader::LoadAssetSync() {
  // Calling an empty std::function would throw, so an empty std::any is passed on instead.
  UpdateState(ProjectAssetReader ? ProjectAssetReader(SourceInfo.SourcePath(), AssetType, LoadAllSubAsset) : std::any());
}

}  // namespace Halvorn::Framework::ResAssets::LoadHelper
