#include "hotupdate/StagedUpdate.h"

#include <unistd.h>

#include <filesystem>
#include <unordered_map>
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

namespace {

// The listed MD5 of each staged name, or why the install may not go on: a name that is unsafe,
// one of the update's own files, or not in the list is refused, as is an unsafe list.
std::unordered_map<std::string, std::string> StagedDigests(const std::string& listText,
                                                           const std::vector<std::string>& names) {
  const auto entries = FileVersionList::ParseVersionListText(listText, "");
  if (auto why = FileVersionList::Problem(entries); !why.empty()) throw std::runtime_error("refused list: " + why);
  std::unordered_map<std::string, std::string> digests;
  for (const auto& name : names) {
    if (auto why = SafePath::Problem(name); !why.empty())
      throw std::runtime_error("refused staged name \"" + name + "\": " + why);
    const auto it = entries.find(name);
    if (it == entries.end()) throw std::runtime_error("staged name \"" + name + "\" is not in the list");
    digests[name] = it->second.MD5;
  }
  return digests;
}

// Whether the file at path holds md5; a file that cannot be read does not.
bool Holds(const std::string& path, const std::string& md5) {
  try {
    const auto digest = Util::md5fileIfPresent(path);
    return digest && *digest == md5;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

void StagedUpdate::Install(const std::string& version, const std::string& listText,
                           const std::vector<std::string>& stagedNames) {
  StagedDigests(listText, stagedNames);  // refused before a journal makes it binding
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
  bool readable = journal.is_object() && journal["version"].is_string() && journal["list"].is_string() &&
                  journal["files"].is_array();
  std::vector<std::string> names;
  if (readable)
    for (const auto& item : journal["files"]) {
      if (item.is_string())
        names.push_back(item.get<std::string>());
      else
        readable = false;
    }
  if (!readable) {
    Log::Error("StagedUpdate: the install journal {0} cannot be read; it is dropped", path);
    fs::remove(path, ec);
    return false;
  }
  const std::string doc = KResourceModule::DocumentPath(), staging = Dir();
  const std::string version = journal["version"].get<std::string>(), list = journal["list"].get<std::string>();
  Log::Info("StagedUpdate: installing version {0}", version);
  const auto digests = StagedDigests(list, names);
  struct Move {
    std::string from, to;
    const std::string* md5;
    bool staged = false;
  };
  std::vector<Move> moves;
  for (const auto& name : names) {
    const auto from = SafePath::Join(staging, name);
    const auto to = SafePath::Join(doc, name);
    if (!from || !to) throw std::runtime_error("refused staged name \"" + name + "\"");
    moves.push_back({.from = *from, .to = *to, .md5 = &digests.at(name)});
  }
  // Nothing moves until every file of the version is at hand with its listed MD5: staged, or
  // already in place from an earlier roll that a kill interrupted. A failure here leaves the old
  // version whole; a rename keeps the bytes, so what moves needs no second check.
  for (auto& move : moves) {
    move.staged = fs::is_regular_file(fs::symlink_status(move.from, ec));
    if (move.staged ? !Holds(move.from, *move.md5) : !Holds(move.to, *move.md5))
      throw std::runtime_error(move.staged ? move.from + " does not hold its listed MD5"
                                           : move.to + " is neither staged nor installed with its listed MD5");
  }
  for (const auto& move : moves) {
    if (!move.staged) continue;  // moved by an earlier roll
    fs::create_directories(fs::path(move.to).parent_path());
    if (fs::is_directory(fs::symlink_status(move.to, ec))) fs::remove_all(move.to);
    fs::rename(move.from, move.to);
  }
  ::sync();
  // The list and the version last: until they change, a start runs the old version.
  WriteReplacing(doc + FileVersionList::versionListPath(), Util::Zip(list));
  WriteReplacing(doc + Version::VersionFileName, version);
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
