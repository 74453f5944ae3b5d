#pragma once
// The name of one asset path of asset type T, as an asset handle carries it. Not the file-level
// app/ResourcePath.h.
#include <string>

#include "resources/BundleConfig.h"

namespace Halvorn::Framework::ResAssets::LoadHelper {

template <class T>
struct ResourcePath {
  ResourcePath() = default;
  explicit ResourcePath(std::string relativePath) : RelativePath(std::move(relativePath)) {}

  // Below the on-demand download folder, in any letter case.
  bool IsDynamic() const { return BundleConfig::ToLower(RelativePath).rfind("dynamicres/", 0) == 0; }
  // Always none.
  const char* BundleResPath() const { return nullptr; }

  std::string RelativePath;
};

}  // namespace Halvorn::Framework::ResAssets::LoadHelper
