#pragma once
// Adds UI packages that ship in resource bundles: the description from its text asset, and the
// package's resource loader, which loads each atlas texture and sound of the package on demand
// from the package's bundle, one asset reference per load, given back when the package releases
// the texture or destroys the clip; a load that comes back empty gives its reference back at once.
// Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/engine/AudioClip.h"
#include "platform/engine/Task.h"
#include "platform/ui/UIPackage.h"
#include "resources/AssetInfo.h"

namespace Halvorn::UI {

class FguiLoadHelper {
 public:
  // A loaded clip (by its object id, stable while the clip lives and never reused) -> the handle
  // it came through. Entries stay for the app's life.
  static inline std::map<int64_t, std::shared_ptr<AssetInfo<Engine::AudioClip>>> Audio2Name;

  // Hooks the clip destroy handler into the package; once, however often it is called.
  static void Register();
  // Null (logged) when the description asset is missing.
  static std::shared_ptr<UIPackage::UIPackage> AddPackage(const std::string& resBundlePath, const std::string& mainAssetName,
                                                          const std::string& assetNamePrefix);
  static void OnAudioClipDestroy(const std::shared_ptr<Engine::AudioClip>& clip);
  // The cached handle of that name, else a new one of the record.
  template <class T>
  static std::shared_ptr<AssetInfo<T>> GetAssetInfo(AssetBundleInfo& record, const std::string& name) {
    if (auto handle = ResMgr::GetAssetInfoFromCache<T>(name)) return handle;
    return record.template CreateAssetInfo<T>(name, false);
  }

 private:
  static Engine::Task<void> LoadResource(std::string resBundlePath, std::string name, std::string extension,
                                         const Engine::AssetType* type, std::shared_ptr<UIPackage::UIPackage> package,
                                         std::shared_ptr<UIPackage::PackageItem> item);
  static inline bool registered_ = false;
};

}  // namespace Halvorn::UI
