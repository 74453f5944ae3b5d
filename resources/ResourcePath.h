#pragma once
// The name of one asset path of asset type T, as an asset handle carries it. Not the file-level
// app/ResourcePath.h.
#include <cctype>
#include <string>
#include <string_view>

namespace Halvorn::Framework::ResAssets::LoadHelper {

template <class T>
struct ResourcePath {
  ResourcePath() = default;
  explicit ResourcePath(std::string relativePath) : RelativePath(std::move(relativePath)) {}

  // Below the on-demand download folder, in any letter case.
  bool IsDynamic() const { return IsDynamicPath(RelativePath); }
  static bool IsDynamicPath(std::string_view path) {
    constexpr std::string_view folder = "dynamicres/";
    if (path.size() < folder.size()) return false;
    for (size_t i = 0; i < folder.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(path[i])) != folder[i]) return false;
    return true;
  }
  // Always none.
  const char* BundleResPath() const { return nullptr; }

  std::string RelativePath;
};

}  // namespace Halvorn::Framework::ResAssets::LoadHelper
