/*
 * Builds the candidate locations of one resource by joining a root folder, a prefix and the
 * relative path, then reads, unzips or hashes the file found there. The Unsafe accessors only join
 * strings; their optional counterparts add an existence test, and the content and MD5 accessors
 * pass that result to static helpers that hand none straight through. No result is kept, so each
 * call checks again. Packaged files on Android take their own route through KEngineAndroidPlugin.
 */
#include "resources/ResourcePath.h"

#include <algorithm>
#include <filesystem>

#include "core/Log.h"
#include "core/Util.h"
#include "platform/engine/Application.h"
#include "resources/KResourceModule.h"

namespace Halvorn {
namespace {

std::optional<std::string> IfFile(std::string path) {
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec)) return path;
  return std::nullopt;
}

}  // namespace

// PrePath is fixed here, so a later change of BundlesPathRelative does not reach an existing
// object, except through UnsafeDynamicPath.
ResourcePath::ResourcePath(std::string relativePath, bool withOutPrefab)
    : RelativePath(std::move(relativePath)), PrePath(withOutPrefab ? "" : KResourceModule::BundlesPathRelative()) {}

bool ResourcePath::IsAndroid() { return Engine::Application::platform == Engine::RuntimePlatform::Android; }

// The 11 characters taken are the length of "dynamicres/"; a shorter path yields a shorter string
// and cannot match.
bool ResourcePath::IsDynamic() const {
  std::string lower = RelativePath.substr(0, 11);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower == "dynamicres/";
}

std::string ResourcePath::BundleResPath() const { return "Assets/BundleResources/" + RelativePath; }

std::string ResourcePath::UnsafePathInApp() const {
  return (IsAndroid() ? KResourceModule::ProductPathWithProtocol() : KResourceModule::ProductPath()) + AssetPath();
}

std::string ResourcePath::UnsafePathInDocument() const { return KResourceModule::DocumentPath() + AssetPath(); }

std::string ResourcePath::UnsafeInPreReleasePath() const {
  return KResourceModule::DocumentPath() + PreReleaseDirName + AssetPath();
}

// Adds the folder itself and ignores PrePath, so RelativePath must come without it: a.ab ends in
// dynamicres/a.ab, while dynamicres/a.ab would get the folder twice.
std::string ResourcePath::UnsafeDynamicPath() const {
  return KResourceModule::DocumentPath() + KResourceModule::BundlesPathRelative() + "dynamicres/" + RelativePath;
}

// The Android path carries a protocol prefix that the file system cannot test, so the plugin is
// asked with the bare asset path instead.
std::optional<std::string> ResourcePath::PathInApp() const {
  if (IsAndroid()) {
    if (KEngineAndroidPlugin::IsAssetExists(AssetPath())) return UnsafePathInApp();
    return std::nullopt;
  }
  return IfFile(UnsafePathInApp());
}

std::optional<std::string> ResourcePath::PathInDocument() const { return IfFile(UnsafePathInDocument()); }

std::optional<std::string> ResourcePath::PathInPreRelease() const { return IfFile(UnsafeInPreReleasePath()); }

std::optional<std::string> ResourcePath::DynamicPath() const { return IfFile(UnsafeDynamicPath()); }

std::optional<std::string> ResourcePath::CurrentPath() const {
  if (IsDynamic()) return PathInDocument();
  if (KResourceModule::UseDocFiles)
    if (auto doc = PathInDocument()) return doc;
  return PathInApp();
}

std::optional<std::string> ResourcePath::DocumentContent() const { return GetFileContent(PathInDocument()); }

std::optional<std::string> ResourcePath::PreReleaseContent() const { return GetFileContent(PathInPreRelease()); }

std::optional<std::string> ResourcePath::InAppContent() const {
  if (!IsAndroid()) return GetFileContent(PathInApp());
  if (!PathInApp()) return std::nullopt;
  return KEngineAndroidPlugin::GetAssetBytes(AssetPath());
}

std::optional<std::string> ResourcePath::DocumentUnzipContent() const { return GetUnzipFileContent(PathInDocument()); }

std::optional<std::string> ResourcePath::PreReleaseUnzipContent() const {
  return GetUnzipFileContent(PathInPreRelease());
}

std::optional<std::string> ResourcePath::InAppUnzipContent() const {
  if (!IsAndroid()) return GetUnzipFileContent(PathInApp());
  if (!PathInApp()) return std::nullopt;
  return Util::Unzip(KEngineAndroidPlugin::GetAssetBytes(AssetPath()).value_or(""));
}

// The document copy wins here whatever UseDocFiles says, unlike in CurrentPath. Only a none leads
// on to the packaged copy; an exception from unzipping the document copy goes to the caller.
std::optional<std::string> ResourcePath::UnzipContent() const {
  if (auto doc = DocumentUnzipContent()) return doc;
  return InAppUnzipContent();
}

std::optional<std::string> ResourcePath::DocumentMD5() const { return GetFileMD5(PathInDocument()); }

std::optional<std::string> ResourcePath::PreReleaseMD5() const { return GetFileMD5(PathInPreRelease()); }

std::optional<std::string> ResourcePath::GetFileContent(const std::optional<std::string>& path) {
  if (!path) return std::nullopt;
  return Util::GetFileText(*path);
}

std::optional<std::string> ResourcePath::GetUnzipFileContent(const std::optional<std::string>& path) {
  // Logged before the test, so a missing file shows up as an empty path.
  Log::Debug("GetUnzipFileContent: {0}", path.value_or(""));
  if (!path) return std::nullopt;
  auto bytes = KResourceModule::ReadAllBytes(*path);
  if (!bytes) return std::nullopt;
  return Util::Unzip(*bytes);
}

std::optional<std::string> ResourcePath::GetFileMD5(const std::optional<std::string>& path) {
  if (!path) return std::nullopt;
  return Util::md5file(*path);
}

}  // namespace Halvorn
