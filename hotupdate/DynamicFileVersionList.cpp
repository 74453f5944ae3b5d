#include "hotupdate/DynamicFileVersionList.h"

#include <charconv>

#include "core/Log.h"
#include "core/SafePath.h"
#include "hotupdate/GameVersion.h"
#include "hotupdate/WebFileDownloader.h"
#include "platform/engine/EngineLog.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr.h"
#include "resources/ResourcePath.h"

namespace Halvorn {

namespace {

constexpr size_t kPrefixLength = 11;  // "dynamicres/"

std::string_view Trim(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

std::string TrimSlashes(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

}  // namespace

std::unordered_map<std::string, FileVersion> DynamicFileVersionList::ParseVersionListText(const std::string& content,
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
      const std::string_view text = Trim(line.substr(second + 1));
      const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), size);
      sized = text.empty() || (ec == std::errc() && ptr == text.data() + text.size());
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
    entries[entry.Name] = std::move(entry);
  }
  return entries;
}

void DynamicFileVersionList::LoadList(const std::string& hostUrl) {
  _hostUrl = TrimSlashes(hostUrl);
  const ResourcePath list(VersionListFileName, false);
  std::optional<std::string> text;
  try {
    text = list.DocumentUnzipContent();
    if (!text) text = list.InAppUnzipContent();
  } catch (const std::exception& e) {
    Log::Error("{0} cannot be read: {1}", list.RelativePath, e.what());
    text.reset();
  }
  if (!text) {
    Engine::EngineLog::LogError(KResourceModule::BundlesPathRelative() + VersionListFileName + " is null");
    Remote.clear();
    RemoteVersionListContent.clear();
    return;
  }
  Remote = ParseVersionListText(*text, _hostUrl);
  RemoteVersionListContent = std::move(*text);
}

const FileVersion* DynamicFileVersionList::Find(const std::string& fileName) const {
  if (Remote.empty()) return nullptr;
  const std::string name = fileName.size() > kPrefixLength ? fileName.substr(kPrefixLength) : std::string();
  auto it = Remote.find(name);
  if (it == Remote.end()) {
    Log::Info("fileName not found in remote version list: {0}", name);
    return nullptr;
  }
  // The name becomes a path and a URL, the MD5 a part of both.
  const std::string problem = SafePath::Problem(it->second.Name);
  if (!problem.empty() || !FileDownloader::IsMd5Text(it->second.MD5)) {
    Log::Error("the dynamic version list entry {0} is refused: {1}", name,
               problem.empty() ? "its MD5 is not 32 hexadecimal digits" : "its name " + problem);
    return nullptr;
  }
  return &it->second;
}

std::optional<std::string> DynamicFileVersionList::GetFilePath(const std::string& fileName) const {
  const FileVersion* entry = Find(fileName);
  if (!entry) return std::nullopt;
  return _hostUrl + "/" + entry->Name + "." + entry->MD5;
}

std::optional<std::string> DynamicFileVersionList::GetFileMd5(const std::string& fileName) const {
  const FileVersion* entry = Find(fileName);
  if (!entry) return std::nullopt;
  return entry->MD5;
}

void DynamicFileVersionList::InstallResourceSource() {
  ResMgr::DynamicFiles.GetFilePath = [](const std::string& fileName) -> std::optional<std::string> {
    const auto& list = GameVersion::DynamicFileVersion;
    return list ? list->GetFilePath(fileName) : std::nullopt;
  };
  ResMgr::DynamicFiles.GetFileMd5 = [](const std::string& fileName) -> std::optional<std::string> {
    const auto& list = GameVersion::DynamicFileVersion;
    return list ? list->GetFileMd5(fileName) : std::nullopt;
  };
  ResMgr::DynamicFiles.CreateDownloader = [] { return std::make_unique<FileDownloader::WebFileDownloader>(); };
  ResMgr::CleanHotUpdateStatus = &GameVersion::CleanHotUpdateStatus;
}

}  // namespace Halvorn
