/*
 * Turns an asset path or package URL into a file under one configured folder and reads it whole. A
 * read runs a fixed chain: AssetName reduces the input to a relative name, ToFilePath joins that
 * to the folder and checks for a regular file, and getAssetBytes loads it. The folder is
 * process-wide state without a lock, so it must be set before reads begin; while it is empty,
 * ToFilePath finds nothing.
 */
#include "platform/android/AssetHelper.h"

#include <filesystem>
#include <fstream>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/EngineLog.h"

namespace Android {
namespace {

std::string g_folder;

constexpr std::string_view kAssetsMarker = "!/assets/";

// An asset name stays inside the assets root: relative, no "..", no NUL or backslash.
bool IsAssetName(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  if (name.find('\0') != std::string_view::npos || name.find('\\') != std::string_view::npos) return false;
  // Checks one slash-separated segment at a time, so "a/../b" is refused while "a..b/c" passes.
  while (!name.empty()) {
    size_t slash = name.find('/');
    if (name.substr(0, slash) == "..") return false;
    name = slash == std::string_view::npos ? std::string_view{} : name.substr(slash + 1);
  }
  return true;
}

}  // namespace

void AssetHelper::SetAssetsFolder(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  g_folder = std::move(folder);
  // Bundles among the packaged files open through this class, as on a device.
  if (g_folder.empty())
    Engine::AssetBundle::SetPackagedFileResolver(nullptr);
  else
    Engine::AssetBundle::SetPackagedFileResolver([](std::string_view path) { return ToFilePath(path); });
}

const std::string& AssetHelper::AssetsFolder() { return g_folder; }

bool AssetHelper::IsAvailable() { return !g_folder.empty(); }

std::optional<std::string> AssetHelper::AssetName(std::string_view pathOrUrl) {
  std::string_view name = pathOrUrl;
  if (size_t at = pathOrUrl.find(kAssetsMarker); at != std::string_view::npos) {
    std::string_view package = pathOrUrl.substr(0, at);
    if (package.starts_with("jar:") && !package.starts_with("jar:file://")) return std::nullopt;
    name = pathOrUrl.substr(at + kAssetsMarker.size());
  } else if (pathOrUrl.starts_with("jar:")) {
    return std::nullopt;
  }
  if (!IsAssetName(name)) return std::nullopt;
  return std::string(name);
}

std::optional<std::string> AssetHelper::ToFilePath(std::string_view pathOrUrl) {
  if (!IsAvailable()) return std::nullopt;
  auto name = AssetName(pathOrUrl);
  if (!name) return std::nullopt;
  std::string file = g_folder + "/" + *name;
  std::error_code ec;
  // With the error_code overload, a failed lookup counts as no asset instead of throwing.
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  return file;
}

bool AssetHelper::isAssetExists(std::string_view path) { return ToFilePath(path).has_value(); }

std::optional<std::string> AssetHelper::getAssetBytes(std::string_view path) {
  auto file = ToFilePath(path);
  if (!file) return std::nullopt;
  // Opening at the end makes tellg return the size; a failed open gives -1, which the check below
  // turns into none.
  std::ifstream in(*file, std::ios::binary | std::ios::ate);
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
  if (size < 0) {
    Engine::EngineLog::LogError("AssetHelper: cannot open asset " + *file);
    return std::nullopt;
  }
  std::string bytes(static_cast<size_t>(size), '\0');
  in.seekg(0);
  in.read(bytes.data(), size);
  // A file that shrank after it was sized yields none, not a string padded with zero bytes.
  if (in.gcount() != size) {
    Engine::EngineLog::LogError("AssetHelper: short read of asset " + *file);
    return std::nullopt;
  }
  return bytes;
}

std::optional<std::string> AssetHelper::getAssetString(std::string_view path) { return getAssetBytes(path); }

}  // namespace Android
