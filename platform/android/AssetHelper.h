#pragma once
// Stand-in for the Java class that reads the app package's assets ("isAssetExists",
// "getAssetString", "getAssetBytes"). The package's assets are a folder the host names; an asset
// is addressed by its path relative to the assets root, or by the package URL forms
// "jar:file://<package>!/assets/<path>" and "<package>!/assets/<path>". A path that is empty,
// absolute, or holds "..", a NUL or a backslash names no asset: nothing outside the assets folder
// is ever read. Existence means a regular file.
//
// Threads: the host sets the folder once before anything reads; reads may then come from any
// thread.
#include <optional>
#include <string>
#include <string_view>

namespace Android {

class AssetHelper {
 public:
  // The folder that holds the packaged files; empty means the class is not installed. Setting it
  // also makes the engine open packaged bundle paths through ToFilePath.
  static void SetAssetsFolder(std::string folder);
  static const std::string& AssetsFolder();
  // Whether the class can be had at all (its folder was given).
  static bool IsAvailable();

  static bool isAssetExists(std::string_view path);
  // The asset's text, or none (the Java null) when there is no such asset or it cannot be read.
  static std::optional<std::string> getAssetString(std::string_view path);
  static std::optional<std::string> getAssetBytes(std::string_view path);

  // The asset's path relative to the assets root, for any accepted form; none when the path
  // names no asset.
  static std::optional<std::string> AssetName(std::string_view pathOrUrl);
  // The file that holds the asset, for readers that open files themselves (bundles).
  static std::optional<std::string> ToFilePath(std::string_view pathOrUrl);
};

}  // namespace Android
