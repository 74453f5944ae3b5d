#pragma once
// Work items for the engine's editor, where assets are read straight from the project folders:
// they stand in for the device's download, bundle-file and dependency items in a load-queue set,
// and complete after a short simulated wait without touching any file. The resource manager's
// own queue set always uses the device items. The waits end early (cancelled) when the resource
// manager's cancellation fires. Main thread only.
#include "resources/BundleLoader.h"
#include "resources/BundleQueueItem.h"
#include "resources/DepBundleLoader.h"

namespace Halvorn::Framework::ResAssets::LoadHelper {

class EditorBundleDownloader : public BundleQueueItem {
 public:
  // A Max request finishes here: the file counts as present.
  void Init(const Utility::AsyncQueue::IQueueItemSource& source, Engine::CancellationToken cancelToken,
            LoadQueuePriority priority, bool isAsync, const std::type_info& resultType) override;
  // Finishes one frame later.
  Engine::Task<bool> BeginProcess(Engine::TimeoutController& timeoutController) override;
};

class EditorBundleLoader : public BundleLoader {
 public:
  static inline int32_t DelayTime = 1000;  // milliseconds of game time

  Engine::Task<bool> BeginProcess(Engine::TimeoutController& timeoutController) override;
  void Touch(bool isAsync, LoadQueuePriority priority) override;
  // Both finish without loading anything: Bundle stays none.
  void LoadBundleSync() override;
  void UpdateState(std::shared_ptr<Engine::AssetBundle> bundle) override;
};

class EditorDepBundleLoader : public DepBundleLoader {
 public:
  Engine::Task<bool> BeginProcess(Engine::TimeoutController& timeoutController) override;
  void Touch(bool isAsync, LoadQueuePriority priority) override;
  Engine::Task<void> LoadBundleSync() override;
};

}  // namespace Halvorn::Framework::ResAssets::LoadHelper
