#pragma once
// The editor's stand-in for the asset loader: no bundle is read; the asset comes straight from the
// project folders through ProjectAssetReader, which whoever builds an editor queue set installs.
// An asynchronous request reads on the next frame point. The resource manager's own queue set
// always uses the device items. Main thread only.
#include <any>
#include <functional>
#include <string>

#include "resources/AssetLoader.h"

namespace Halvorn::Framework::ResAssets::LoadHelper {

class EditorAssetLoader : public AssetLoader {
 public:
  // The asset of a request from the project folders: (asset name as requested, the engine type
  // asked for or none for every object of the name, with sub-assets) -> the result as the asset
  // loader stores it, empty for none. Unset, every read yields none, so requests end in Error
  // instead of waiting for ever.
  using Reader = std::function<std::any(const std::string& assetName, const Engine::AssetType* type, bool subAssets)>;
  static inline Reader ProjectAssetReader;

  Engine::Task<bool> BeginProcess(Engine::TimeoutController& timeoutController) override;
  void Touch(bool isAsync, LoadQueuePriority priority) override;
  void LoadAssetSync() override;
};

}  // namespace Halvorn::Framework::ResAssets::LoadHelper
