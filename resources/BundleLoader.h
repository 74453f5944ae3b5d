#pragma once
// Loads one bundle file at its byte offset: in the raw queue on a device, in the bundle queue for
// the editor's records. A synchronous request finishes inside Init; a Max request loads the file
// synchronously when it is processed; a synchronous request that meets a queued or running
// asynchronous load (Touch) finishes it at once, taking the running request's bundle. The first
// live bundle obtained is the result and never changes. Main thread only.
#include <memory>

#include "resources/BundleQueueItem.h"

namespace Engine {
class AssetBundle;
class AssetBundleCreateRequest;
}  // namespace Engine

namespace Halvorn::Framework::ResAssets::LoadHelper {

class BundleLoader : public BundleQueueItem {
 public:
  // The bundle, as std::shared_ptr<Engine::Object> (none until one was obtained).
  std::any GetResult() const override;
  void Init(const Utility::AsyncQueue::IQueueItemSource& source, Engine::CancellationToken cancelToken,
            LoadQueuePriority priority, bool isAsync, const std::type_info& resultType) override;
  Engine::Task<bool> BeginProcess(Engine::TimeoutController& timeoutController) override;
  void Touch(bool isAsync, LoadQueuePriority priority) override;

  // Takes the pending asynchronous request's bundle (finishing it now), or opens the file
  // synchronously.
  virtual void LoadBundleSync();
  // Finished with a live bundle, Error without one; nothing changes once a live bundle is held.
  virtual void UpdateState(std::shared_ptr<Engine::AssetBundle> bundle);

  std::shared_ptr<Engine::AssetBundleCreateRequest> BundleRequest;
  std::shared_ptr<Engine::AssetBundle> Bundle;
};

}  // namespace Halvorn::Framework::ResAssets::LoadHelper
