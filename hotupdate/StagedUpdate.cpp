#include "hotupdate/StagedUpdate.h"

#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "core/AtomicFile.h"
#include "core/Log.h"
#include "core/SafePath.h"
#include "core/Util.h"
#include "hotupdate/FileVersionList.h"
#include "hotupdate/Version.h"
#include "platform/engine/BoundedJson.h"
#include "resources/KResourceModule.h"

namespace Halvorn {

namespace {

namespace fs = std::filesystem;

// The journal is ours, but it is read back from disk: its names are checked like a list's.
constexpr size_t kMaxJournalBytes = 256u << 20;

}  // namespace

void StagedUpdate::WriteReplacing(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  AtomicFile::Write(path, bytes);
}

std::string StagedUpdate::Dir() { return KResourceModule::DocumentPath() + DirName + "/"; }

std::string StagedUpdate::JournalPath() { return KResourceModule::DocumentPath() + JournalFileName; }

void StagedUpdate::Install(const std::string& version, const std::string& listText,
                           const std::vector<std::string>& stagedNames) {
  for (const auto& name : stagedNames)
    if (auto why = SafePath::Problem(name); !why.empty())
      throw std::runtime_error("refused staged name \"" + name + "\": " + why);
  const nlohmann::json journal = {{"version", version}, {"list", listText}, {"files", stagedNames}};
  // Every staged file reaches the disk before the journal that makes it part of the install.
  ::sync();
  WriteReplacing(JournalPath(), journal.dump());
  RollForward();
}

bool StagedUpdate::RollForward() {
  const std::string path = JournalPath();
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(path, ec))) return false;
  nlohmann::json journal;
  if (fs::file_size(path, ec) <= kMaxJournalBytes) journal = Engine::BoundedJson::Parse(Util::GetFileBytes(path));
  const bool readable = journal.is_object() && journal["version"].is_string() && journal["list"].is_string() &&
                        journal["files"].is_array();
  if (!readable) {
    Log::Error("StagedUpdate: the install journal {0} cannot be read; it is dropped", path);
    fs::remove(path, ec);
    return false;
  }
  const std::string doc = KResourceModule::DocumentPath(), staging = Dir();
  Log::Info("StagedUpdate: installing version {0}", journal["version"].get<std::string>());
  for (const auto& item : journal["files"]) {
    if (!item.is_string()) continue;
    const std::string name = item.get<std::string>();
    const auto from = SafePath::Join(staging, name);
    const auto to = SafePath::Join(doc, name);
    if (!from || !to) {
      Log::Error("StagedUpdate: refused staged name \"{0}\"", name);
      continue;
    }
    if (!fs::is_regular_file(fs::symlink_status(*from, ec))) continue;  // moved by an earlier roll
    fs::create_directories(fs::path(*to).parent_path());
    if (fs::is_directory(fs::symlink_status(*to, ec))) fs::remove_all(*to);
    fs::rename(*from, *to);
  }
  ::sync();
  // The list and the version last: until they change, a start runs the old version.
  WriteReplacing(doc + FileVersionList::versionListPath(), Util::Zip(journal["list"].get<std::string>()));
  WriteReplacing(doc + Version::VersionFileName, journal["version"].get<std::string>());
  ::sync();
  fs::remove_all(staging, ec);
  fs::remove(path, ec);
  return true;
}

void StagedUpdate::Discard() {
  std::error_code ec;
  fs::remove(JournalPath(), ec);
  fs::remove_all(Dir(), ec);
}

}  // namespace Halvorn
