#pragma once
// The sample's two resource versions as a test checks a device against them: the packaged one
// and the next one the development CDN serves, with the files a document folder should hold.
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Util.h"
#include "hotupdate/FileVersionList.h"

namespace Halvorn::DevServerTest {

namespace fs = std::filesystem;

inline std::string ReadTrimmed(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string text(std::istreambuf_iterator<char>(in), {});
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

inline std::string NextVersion() { return ReadTrimmed(fs::path(HALVORN_SAMPLE_NEXT) / "version.txt"); }

inline fs::path NextListFile() {
  const std::string v = NextVersion();
  return fs::path(HALVORN_SAMPLE_CDN) / Util::GetBaseVersion(v) / ("Bundles/Android/version_list." + v);
}

inline std::unordered_map<std::string, FileVersion> ListAt(const fs::path& gzipFile) {
  return FileVersionList::Read(Util::GetFileBytes(gzipFile.string()), "");
}
inline std::unordered_map<std::string, FileVersion> NextList() { return ListAt(NextListFile()); }
inline std::unordered_map<std::string, FileVersion> PackagedList() {
  return ListAt(fs::path(HALVORN_SAMPLE_PACKAGED) / "Bundles/Android/version_list");
}

// The entries a device on the packaged version must fetch to reach the next one.
inline std::vector<FileVersion> ChangedFiles() {
  const auto packaged = PackagedList();
  std::vector<FileVersion> changed;
  for (const auto& [name, e] : NextList()) {
    auto it = packaged.find(name);
    if (it == packaged.end() || it->second.MD5 != e.MD5) changed.push_back(e);
  }
  return changed;
}

inline int64_t ChangedBytes() {
  int64_t bytes = 0;
  for (const FileVersion& e : ChangedFiles()) bytes += e.Size;
  return bytes;
}

// Names of the next version's files that the device would not read with the list's MD5: its
// document copy when there is one, else the packaged file.
inline std::vector<std::string> FilesNotOnTheNextVersion(const fs::path& data) {
  std::vector<std::string> wrong;
  for (const auto& [name, e] : NextList()) {
    fs::path file = data / name;
    if (!fs::is_regular_file(file)) file = fs::path(HALVORN_SAMPLE_PACKAGED) / name;
    if (!fs::is_regular_file(file) || Util::md5(Util::GetFileBytes(file.string())) != e.MD5) wrong.push_back(name);
  }
  return wrong;
}

}  // namespace Halvorn::DevServerTest
