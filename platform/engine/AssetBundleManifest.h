#pragma once
// The manifest asset "AssetBundleManifest" of the platform bundle: every bundle of a build with
// the bundles it depends on. The packer writes it with ToJson; bundles read it with FromJson.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Asset.h"

namespace Engine {

class AssetBundleManifest : public Asset {
  HALVORN_ASSET_TYPE(AssetBundleManifest, Asset)

 public:
  // Bundle name -> the bundles it uses directly.
  using DirectMap = std::map<std::string, std::vector<std::string>>;
  explicit AssetBundleManifest(DirectMap direct);

  // Every bundle of the build, sorted by name.
  std::vector<std::string> GetAllAssetBundles() const;
  std::vector<std::string> GetDirectDependencies(const std::string& bundle) const;
  // Direct and indirect dependencies, each once, nearest first; never the bundle itself, also
  // when the data holds a cycle. Empty for a bundle the manifest does not know.
  std::vector<std::string> GetAllDependencies(const std::string& bundle) const;

  std::string ToJson() const;
  // None, with an error text, when the text is not a manifest.
  static std::shared_ptr<AssetBundleManifest> FromJson(std::string_view text, std::string& error);

 private:
  DirectMap direct_;
};

}  // namespace Engine
