#pragma once
// Loads every bundle that one bundle depends on, through the resource manager, in the dependency
// queue. It finishes inside Init for a bundle without dependencies and for a synchronous request.
// Whatever path ends it, a failed load gives back the dependency references it took, and a second
// load of an item that is already done gives back its own, so the item holds exactly one set.
// Its state stays InQueue while its asynchronous load runs. Main thread only.
#include "resources/BundleQueueItem.h"

namespace Halvorn::Framework::ResAssets::LoadHelper {

class DepBundleLoader : public BundleQueueItem {
 public:
  void Init(const Utility::AsyncQueue::IQueueItemSource& source, Engine::CancellationToken cancelToken,
            LoadQueuePriority priority, bool isAsync, const std::type_info& resultType) override;
  Engine::Task<bool> BeginProcess(Engine::TimeoutController& timeoutController) override;
  void Touch(bool isAsync, LoadQueuePriority priority) override;

  // The dependency load with the item's own mode; fire and forget (synchronous ones end inside).
  virtual Engine::Task<void> LoadBundleSync();

 private:
  Engine::Task<void> TouchSync();
  // The end of a load: Finished, or Error with the load's references given back.
  void Finish(bool ok);
};

}  // namespace Halvorn::Framework::ResAssets::LoadHelper
