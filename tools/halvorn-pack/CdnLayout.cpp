/*
 * Checks a packed folder against its own version list, then copies each listed file to a name that
 * carries its MD5. The list goes out last, so a run that throws on a missing or altered file has
 * written no list naming it.
 */
#include "tools/halvorn-pack/CdnLayout.h"

#include <filesystem>
#include <regex>
#include <stdexcept>

#include "core/AtomicFile.h"
#include "core/SafePath.h"
#include "core/Util.h"
#include "hotupdate/FileVersionList.h"

namespace Halvorn::Pack {

namespace fs = std::filesystem;

namespace {

// Creates the parent folders too, so that the caller can write at the returned path at once.
std::string Target(const std::string& root, const std::string& relPath) {
  auto path = SafePath::Join(root, relPath);
  if (!path) throw std::runtime_error("CDN path " + relPath + " would lie outside " + root);
  fs::create_directories(fs::path(*path).parent_path());
  return *path;
}

}  // namespace

int LayOutCdn(const CdnLayoutOptions& options) {
  // regex_match needs the whole string to fit: "1.0" and "1.0.1b" both stop here, before the
  // version becomes part of a path.
  if (!std::regex_match(options.version, std::regex(R"(\d+\.\d+\.\d+)")))
    throw std::runtime_error("version '" + options.version + "' is not three numbers joined by '.'");
  const std::string listRel = "Bundles/" + options.platform + "/version_list";
  const std::string listFile = (fs::path(options.packaged) / listRel).string();
  if (!fs::is_regular_file(listFile)) throw std::runtime_error("no version list " + listFile);
  const std::string listBytes = Util::GetFileBytes(listFile);
  const auto entries = FileVersionList::Read(listBytes, "");
  // Asked before a name from the list is used to build a path.
  if (auto why = FileVersionList::Problem(entries); !why.empty())
    throw std::runtime_error("version list " + listFile + ": " + why);

  const std::string base = (fs::path(options.cdnRoot) / Util::GetBaseVersion(options.version)).string();
  int laidOut = 0;
  for (const auto& [name, entry] : entries) {
    const std::string source = (fs::path(options.packaged) / name).string();
    if (!fs::is_regular_file(source)) throw std::runtime_error("the list names " + name + ", which is not in " + options.packaged);
    const std::string bytes = Util::GetFileBytes(source);
    // The hash becomes part of the published name, so the bytes must match it.
    if (Util::md5(bytes) != entry.MD5) throw std::runtime_error(name + " does not hash to the list's MD5");
    // Through a temporary file: two packs of one base version may write the same file at once.
    AtomicFile::Write(Target(base, name + "." + entry.MD5), bytes);
    ++laidOut;
  }
  // Not counted in the result.
  AtomicFile::Write(Target(base, listRel + "." + options.version), listBytes);
  return laidOut;
}

}  // namespace Halvorn::Pack
