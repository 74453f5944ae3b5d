/*
 * Decides whether document or packaged files win, reads and writes single resource files, and
 * finds plain Lua sources. SetFileSearchStrategy compares the stage and version texts of both
 * sides and leaves the answer in KResourceModule::UseDocFiles. Reads by relative path go through
 * LoadFileBytes or LoadInAppFileBytes, while both writers first pass DocumentTarget, which settles
 * where they may write. The plain Lua lookups normalise the name first, and GetPlainLuaFile tries
 * the document folder before the package.
 */
#include "resources/ResMgr.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <vector>

#include "core/AppEntry.h"
#include "core/Log.h"
#include "core/SafePath.h"
#include "core/Util.h"
#include "platform/engine/Application.h"
#include "resources/KResourceModule.h"

namespace Halvorn {
namespace {

std::string Lower(std::string s) {
  // The unsigned char parameter matters: std::tolower is undefined for negative values other than
  // EOF, which bytes above 127 become where char is signed.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// One version part as a 32-bit integer: blanks around it allowed, an empty part is 0.
std::optional<int32_t> VersionPart(std::string_view part) {
  auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!part.empty() && blank(part.front())) part.remove_prefix(1);
  while (!part.empty() && blank(part.back())) part.remove_suffix(1);
  if (part.empty()) return 0;
  // One sign at most: "+-5" is no number.
  if (part.front() == '+') {
    // std::from_chars accepts a leading minus but no plus, so the plus is taken off by hand. A
    // lone "+" leaves nothing to parse and fails below.
    part.remove_prefix(1);
    if (!part.empty() && (part.front() == '-' || part.front() == '+')) return std::nullopt;
  }
  int32_t value = 0;
  auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  // Both tests are needed: ec reports missing digits and overflow, as in "3000000000", while the
  // end pointer catches trailing text, as in "3a".
  if (ec != std::errc() || end != part.data() + part.size()) return std::nullopt;
  return value;
}

// The first three parts of a version text; missing parts are 0; none when a part does not parse.
std::optional<std::vector<int32_t>> VersionParts(const std::string& text) {
  std::vector<int32_t> parts;
  size_t start = 0;
  // For "1.2", start goes 0, 2, 4; 4 is past the size of 3, so the loop ends and resize adds the
  // final 0. The <= lets an empty text or a trailing dot give one empty part. In "1.2.3.x" the
  // fourth part is never parsed.
  while (parts.size() < 3 && start <= text.size()) {
    size_t dot = std::min(text.find('.', start), text.size());
    auto v = VersionPart(std::string_view(text).substr(start, dot - start));
    if (!v) return std::nullopt;
    parts.push_back(*v);
    start = dot + 1;
  }
  parts.resize(3, 0);
  return parts;
}

std::optional<std::string> ReadFileIfPresent(const std::string& path) {
  std::error_code ec;
  // With the error_code overload a failed query does not throw; the file just counts as absent.
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  return Util::GetFileBytes(path);
}

// relPath joined under the document folder, or none (logged) when it would leave it.
std::optional<std::string> DocumentTarget(const char* operation, const std::string& relPath) {
  auto target = SafePath::Join(KResourceModule::DocumentPath(), relPath);
  if (!target) {
    std::string why = SafePath::Problem(relPath);
    Log::Error("{0}: refused path \"{1}\": {2}", operation, relPath, why.empty() ? "leaves the document folder" : why);
  }
  return target;
}

}  // namespace

ResMgr& ResMgr::Instance() {
  static ResMgr instance;
  return instance;
}

// --- File search strategy, versions and resource files ---

void ResMgr::SetFileSearchStrategy() {
  std::optional<std::string> path;
  // When the search settles on the packaged version file, there is no document version to compare
  // and the package wins at once.
  if (KResourceModule::GetResourceFullPath(VersionFileName, false, path, true) == GetResourceFullPathType::InApp) {
    Log::Debug("只有内部文件, UseDocFiles: false");
    KResourceModule::UseDocFiles = false;
    return;
  }
  const std::string localStage = GetLocalStage();
  const std::string packageStage = GetPackageStage();
  const std::string localVersion = GetLocalVersion();
  const std::string packageVersion = GetPackageVersion();
  // With equal stages, 1.2.10 against 1.2.9 picks the document files, and 1.2.9 against 1.2.9 the
  // package. Stages are compared byte for byte, so even a trailing line break makes them differ,
  // whereas blanks around version parts are ignored.
  if (localStage == packageStage && IsBiggerThan(localVersion, packageVersion)) {
    Log::Debug("外部版本大, UseDocFiles: true");
    KResourceModule::UseDocFiles = true;
  } else {
    Log::Info("外部版本小, UseDocFiles: false");
    KResourceModule::UseDocFiles = false;
  }
}

bool ResMgr::IsReadDirect() { return Engine::Application::isEditor && !KResourceModule::GetIsSimulateHotUpdate(); }

bool ResMgr::IsReadFromLocal() {
  const AppEntry* app = AppEntry::Current();
  // Without an app component the switch counts as off, so the editor answers true.
  return Engine::Application::isEditor && !(app && app->EditorLoadBundle);
}

std::optional<std::string> ResMgr::LoadFileBytes(const std::string& relPath, bool containDocFiles) {
  // Direct reading skips the path search, so containDocFiles has no effect here.
  if (IsReadDirect()) return KResourceModule::LoadSyncFromStreamingAssets(relPath);
  std::optional<std::string> fullPath;
  switch (KResourceModule::GetResourceFullPath(relPath, false, fullPath, containDocFiles)) {
    case GetResourceFullPathType::Invalid: return std::nullopt;
    case GetResourceFullPathType::InApp: return KResourceModule::LoadSyncFromStreamingAssets(relPath);
    case GetResourceFullPathType::InDocument:
      Log::Debug("fullPath: {0}", *fullPath);
      return KResourceModule::ReadAllBytes(*fullPath);
  }
  return std::nullopt;
}

std::string ResMgr::LoadInAppFileBytes(const std::string& relPath) {
  return KResourceModule::LoadSyncFromStreamingAssets(relPath);
}

// A file that is not found gives an empty text, which IsBiggerThan reads as 0.0.0.
std::string ResMgr::GetLocalVersion() { return LoadFileBytes(VersionFileName, true).value_or(""); }

std::string ResMgr::GetPackageVersion() { return LoadInAppFileBytes(VersionFileName); }

std::string ResMgr::GetLocalStage() { return LoadFileBytes(StageFileName, true).value_or(""); }

std::string ResMgr::GetPackageStage() { return LoadInAppFileBytes(StageFileName); }

bool ResMgr::IsBiggerThan(const std::string& self, const std::string& other) {
  auto a = VersionParts(self);
  auto b = VersionParts(other);
  if (!a || !b) {
    Log::Warning("IsBiggerThan: version text does not parse: \"{0}\" against \"{1}\"", self, other);
    return false;
  }
  // The first differing part decides, as a number: 1.10.0 is above 1.9.5 because 10 > 9, where a
  // text comparison would say the opposite.
  for (size_t i = 0; i < 3; ++i)
    if ((*a)[i] != (*b)[i]) return (*a)[i] > (*b)[i];
  return false;
}

std::string ResMgr::LoadAndUnzipFile(const std::string& relpath) {
  // Asks without document files, unlike the version and stage reads. A file that is not found
  // gives an empty string, which the caller cannot tell from empty content.
  auto bytes = LoadFileBytes(relpath, false);
  return bytes ? Util::Unzip(*bytes) : std::string();
}

std::string ResMgr::LoadAndUnzipInAppFile(const std::string& relpath) { return Util::Unzip(LoadInAppFileBytes(relpath)); }

bool ResMgr::CopyFile(const std::string& relPath) {
  auto destination = DocumentTarget("CopyFile", relPath);
  if (!destination) return false;
  Log::Debug("copyFile: {0} -> {1}", relPath, *destination);
  // The packaged bytes are read before WriteFile is entered, so a missing packaged file raises and
  // leaves the destination untouched. False is returned for a refused path only.
  Util::WriteFile(*destination, LoadInAppFileBytes(relPath), false);
  return true;
}

bool ResMgr::WriteDocFile(const std::string& relPath, std::string_view content) {
  auto destination = DocumentTarget("WriteDocFile", relPath);
  if (!destination) return false;
  Util::WriteFile(*destination, content, false);
  return true;
}

// --- Lua sources ---

bool ResMgr::IsPlainLuaDebugEnabled() {
  const AppEntry* app = AppEntry::Current();
  return app && app->DebugPlainLua;
}

bool ResMgr::TryGetPlainLuaPath(const std::string& relPath, std::string& plainPath) {
  if (relPath.empty()) return false;
  // "\Game\Main" becomes "/Game/Main", then "Game/Main", "Game/Main.lua" and at last
  // "LuaPlain/game/main.lua". Dots inside the name are kept, not turned into folders.
  std::string s = relPath;
  std::replace(s.begin(), s.end(), '\\', '/');
  // For a name made of slashes alone the search gives npos, and erase then empties the string.
  s.erase(0, s.find_first_not_of('/'));
  if (!s.ends_with(".lua")) s += ".lua";
  std::string candidate = std::string(PlainLuaStreamingDir) + "/" + Lower(s);
  // A module name never climbs out of the plain folder.
  if (!SafePath::Problem(candidate).empty()) return false;
  // Written only on success, so after a false result the caller's text is unchanged.
  plainPath = std::move(candidate);
  return true;
}

bool ResMgr::TryGetPlainLuaDocumentPath(const std::string& relPath, std::string& plainPath) {
  std::string rel;
  if (!TryGetPlainLuaPath(relPath, rel)) return false;
  // No separator is added, so DocumentPath has to end with one for the file to lie inside that
  // folder.
  plainPath = KResourceModule::DocumentPath() + rel;
  std::replace(plainPath.begin(), plainPath.end(), '\\', '/');
  return true;
}

bool ResMgr::PlainLuaDocumentFileExists(const std::string& relPath) {
  std::string path;
  std::error_code ec;
  return TryGetPlainLuaDocumentPath(relPath, path) && std::filesystem::is_regular_file(path, ec);
}

bool ResMgr::PlainLuaFileExists(const std::string& relPath) {
  std::string path;
  return TryGetPlainLuaPath(relPath, path) && KResourceModule::IsStreamingAssetsExists(path);
}

std::optional<std::string> ResMgr::GetPlainLuaFile(std::string& relPath) {
  std::string path;
  if (TryGetPlainLuaDocumentPath(relPath, path)) {
    if (auto bytes = ReadFileIfPresent(path)) {
      // From here relPath is the full document path; the packaged branch below sets it to a path
      // relative to the package instead.
      relPath = path;
      return bytes;
    }
  }
  // relPath still holds the requested name at this point, since it is overwritten only just before
  // a return.
  if (TryGetPlainLuaPath(relPath, path) && KResourceModule::IsStreamingAssetsExists(path)) {
    relPath = path;
    return KResourceModule::LoadSyncFromStreamingAssets(path);
  }
  return std::nullopt;
}

}  // namespace Halvorn
