#pragma once
// One resource file named by its path relative to the bundle root, and where it lives: among the
// packaged app files, in the document folder (downloaded updates), in the pre-release folder or
// in the folder of on-demand downloads. Paths are joined by plain concatenation (every folder ends
// with "/"); accessors yield none for a missing file. A value type; main thread only.
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

namespace Halvorn {

struct ResourcePath {
  std::string RelativePath;
  // "Bundles/<platform>/" or empty.
  std::string PrePath;

  static inline const std::string PreReleaseDirName = "PreReleaseUpdate/";

  ResourcePath(std::string relativePath, bool withOutPrefab);

  static bool IsAndroid();
  bool IsDynamic() const;
  std::string BundleResPath() const;
  std::string UnsafePathInApp() const;
  std::string UnsafePathInDocument() const;
  std::string UnsafeInPreReleasePath() const;
  std::string UnsafeDynamicPath() const;
  std::optional<std::string> PathInApp() const;
  std::optional<std::string> PathInDocument() const;
  std::optional<std::string> PathInPreRelease() const;
  std::optional<std::string> DynamicPath() const;
  // The copy to read now: a dynamic file only from the document folder; otherwise the document
  // copy while UseDocFiles holds, else the packaged copy.
  std::optional<std::string> CurrentPath() const;
  std::optional<std::string> DocumentContent() const;
  std::optional<std::string> PreReleaseContent() const;
  std::optional<std::string> InAppContent() const;
  std::optional<std::string> DocumentUnzipContent() const;
  std::optional<std::string> PreReleaseUnzipContent() const;
  std::optional<std::string> InAppUnzipContent() const;
  std::optional<std::string> UnzipContent() const;
  std::optional<std::string> DocumentMD5() const;
  std::optional<std::string> PreReleaseMD5() const;

  static std::optional<std::string> GetFileContent(const std::optional<std::string>& path);
  // Raises on corrupt gzip data.
  static std::optional<std::string> GetUnzipFileContent(const std::optional<std::string>& path);
  static std::optional<std::string> GetFileMD5(const std::optional<std::string>& path);

 private:
  std::string AssetPath() const { return PrePath + RelativePath; }
};

// Installs the Lua surface of ResourcePath; once per process.
void RegisterResourcePathLua();

}  // namespace Halvorn

// The name of one asset path of asset type T, as an asset handle carries it.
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
