// ResMgr's housekeeping: the collection of idle bundles, the start-up preload of the UI bundles,
// the snapshot of the packing rules, and the reset of every resource cache.
#include <vector>

#include "core/Log.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Time.h"
#include "resources/BundleConfig.h"
#include "resources/ResMgr.h"

namespace Halvorn {

void ResMgr::GCBundle() {
  const float now = Engine::Time::time;
  // Collected first and removed after the walk: the cache is not changed while it is walked.
  std::vector<std::shared_ptr<AssetBundleInfo>> idle;
  for (const auto& [name, record] : bundleInfoCaches) {
    if (record->CanUnload(now)) idle.push_back(record);
    if (idle.size() >= MAX_UNLOCK_BUNDLE_NUM) break;
  }
  for (const auto& record : idle) {
    bundleInfoCaches.erase(record->bundleName);
    record->Release(true);
    Log::Debug("GCBundle: unloaded {0}", record->bundleName);
  }
}

void ResMgr::PreLoadGameFiles() {
  const auto names = BundleConfig::BundleNameMap();
  if (!names) {
    Log::Error("PreLoadGameFiles: no bundle name map, nothing preloaded");
    return;
  }
  // Keys are copied first: a load may read the configuration again.
  std::vector<std::string> packages;
  for (const auto& [key, bundle] : *names)
    if (key.starts_with("ui/") && key.ends_with("_fui")) packages.push_back(key);
  for (const std::string& key : packages) Instance().LoadBundle(key, false, LoadQueuePriority::Normal);
  Instance().LoadBundle("ui/loading_atlas", true, LoadQueuePriority::Normal);
  Instance().ReleaseBundle("ui/loading_atlas", false);
}

const std::vector<BundleSetting>& ResMgr::GetBundleSetting() {
  if (!bundleSettings) {
    const size_t base = std::string_view(BundleConfig::BaseDir).size();
    std::vector<BundleSetting> settings;
    for (const BundleSetting& pack : BundleConfig::Packs()) {
      BundleSetting setting;
      std::string dir = BundleConfig::ToLower(pack.Dir.size() > base ? pack.Dir.substr(base) : std::string());
      dir.erase(0, dir.find_first_not_of('/'));
      setting.Dir = std::move(dir);
      setting.Strategy = pack.Strategy;
      setting.UsedMD5Name = pack.UsedMD5Name;
      settings.push_back(std::move(setting));
    }
    bundleSettings = std::move(settings);
  }
  return *bundleSettings;
}

void ResMgr::DisposeAssets() {
  bundleInfoCaches.clear();
  luaBundleInfoCaches.clear();
  ClearAssetCache();
  CancelLoadTask();
  if (_ResQueue) {
    _ResQueue->OnDestroy();
    _ResQueue.reset();
  }
  if (ClearDownloadBuffers) ClearDownloadBuffers();
}

void ResMgr::DisposeAll() {
  DisposeAssets();
  Engine::AssetBundle::UnloadAllAssetBundles(true);
  bundleSettings.reset();
  _assetBundleManifest.reset();
  _manifestMissing = false;
  _ConfBundle.reset();
  BundleConfig::Reset();
}

}  // namespace Halvorn
