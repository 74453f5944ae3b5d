#include "hotupdate/FileVersionList.h"

#include <algorithm>
#include <charconv>

#include "core/Log.h"
#include "core/SafePath.h"
#include "core/Util.h"
#include "core/ValueText.h"
#include "hotupdate/WebFileDownloader.h"
#include "resources/KResourceModule.h"

namespace Halvorn {

std::string FileVersionList::TrimSlashes(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

std::unordered_map<std::string, FileVersion> FileVersionList::ParseVersionListText(const std::string& content,
                                                                                   const std::string& hostUrl) {
  const std::string host = TrimSlashes(hostUrl);
  std::unordered_map<std::string, FileVersion> entries;
  size_t start = 0;
  while (start <= content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    const std::string_view line(content.data() + start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    const size_t first = line.find('=');
    const size_t second = first == std::string_view::npos ? first : line.find('=', first + 1);
    const bool three = second != std::string_view::npos && line.find('=', second + 1) == std::string_view::npos;
    int64_t size = 0;  // an empty size is 0
    bool sized = false;
    if (three) {
      // Digits only: no sign, so neither "-5" nor "-0" is a size.
      const std::string_view text = ValueText::Trim(line.substr(second + 1));
      uint64_t digits = 0;
      const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), digits);
      sized = text.empty() || (ec == std::errc() && ptr == text.data() + text.size() &&
                               digits <= static_cast<uint64_t>(INT64_MAX));
      size = sized ? static_cast<int64_t>(digits) : 0;
    }
    if (!three || !sized) {
      Log::Info("Invalid file info: " + std::string(line.substr(0, first)));
      continue;
    }
    FileVersion entry;
    entry.Name = std::string(line.substr(0, first));
    entry.MD5 = std::string(line.substr(first + 1, second - first - 1));
    entry.Size = size;
    entry.Url = (host.empty() ? "" : host + "/") + entry.Name + "." + entry.MD5;
    entries[entry.Name] = std::move(entry);  // a repeated name: the later line wins
  }
  return entries;
}

std::string FileVersionList::ToText(const std::vector<FileVersion>& entries) {
  std::vector<const FileVersion*> sorted;
  for (const auto& e : entries) sorted.push_back(&e);
  std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->Name < b->Name; });
  std::string text;
  for (const FileVersion* e : sorted) text += e->Name + "=" + e->MD5 + "=" + std::to_string(e->Size) + "\n";
  return text;
}

std::string FileVersionList::Write(const std::vector<FileVersion>& entries) { return Util::Zip(ToText(entries)); }

std::unordered_map<std::string, FileVersion> FileVersionList::Read(const std::string& gzipBytes,
                                                                   const std::string& hostUrl) {
  if (gzipBytes.empty()) return {};
  return ParseVersionListText(Util::Unzip(gzipBytes), hostUrl);
}

std::string FileVersionList::EntryProblem(const FileVersion& entry) {
  if (auto why = SafePath::Problem(entry.Name); !why.empty()) return "\"" + entry.Name + "\": " + why;
  if (!FileDownloader::IsMd5Text(entry.MD5)) return "\"" + entry.Name + "\": \"" + entry.MD5 + "\" is not an MD5";
  return "";
}

std::string FileVersionList::versionListPath() {
  return KResourceModule::BundlesPathRelative() + "version_list";
}

}  // namespace Halvorn
