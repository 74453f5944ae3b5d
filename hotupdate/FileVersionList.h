#pragma once
// The version-list text ("name=md5=size" lines, stored gzip-compressed) read and written, and the
// check that makes a downloaded list safe to turn into paths and URLs.
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "hotupdate/FileVersion.h"

namespace Halvorn {

class FileVersionList {
 public:
  // Entries by name: one per line of three "="-separated fields (white space around the size is
  // accepted; a non-numeric size skips the line); empty lines are skipped, other lines skipped
  // with the Info line "Invalid file info: " and their first field. Each URL is hostUrl (without
  // trailing "/") + "/" + name + "." + md5, or name + "." + md5 without a host.
  static std::unordered_map<std::string, FileVersion> ParseVersionListText(const std::string& content,
                                                                           const std::string& hostUrl);
  static std::unordered_map<std::string, FileVersion> parse(const std::string& hostUrl, const std::string& content) {
    return ParseVersionListText(content, hostUrl);
  }
  // The list text of entries, sorted by name (so equal lists give equal bytes).
  static std::string ToText(const std::vector<FileVersion>& entries);
  // gzip (level 6) of ToText, and back; an empty or absent blob is the empty list.
  static std::string Write(const std::vector<FileVersion>& entries);
  static std::unordered_map<std::string, FileVersion> Read(const std::string& gzipBytes, const std::string& hostUrl);

  // Why a list from outside may not become files: the first entry whose name is no safe relative
  // path (empty, absolute, "..", NUL, backslash) or whose MD5 is not 32 hexadecimal digits; ""
  // when every entry is fine. A list with one such entry is refused as a whole.
  template <class Entries>
  static std::string Problem(const Entries& entries);

  // A host URL without its trailing "/" characters.
  static std::string TrimSlashes(std::string url);
  // BundlesPathRelative + "version_list".
  static std::string versionListPath();

 private:
  static std::string EntryProblem(const FileVersion& entry);
};

template <class Entries>
std::string FileVersionList::Problem(const Entries& entries) {
  for (const auto& item : entries) {
    const FileVersion* entry;
    if constexpr (requires { item.second; })
      entry = &item.second;
    else
      entry = &item;
    if (auto why = EntryProblem(*entry); !why.empty()) return why;
  }
  return "";
}

}  // namespace Halvorn
