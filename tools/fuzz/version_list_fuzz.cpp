// Fuzzes the version list ("name=md5=size" lines) as a download brings it: unzipped when it is
// gzip (as lists are stored), parsed, checked for names and MD5s that may not become files, and
// written back.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <unordered_map>
#include <vector>

#include "hotupdate/FileVersionList.h"
#include "tools/fuzz/FuzzSupport.h"

using Halvorn::FileVersionList;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(Fuzz::Text(data, size));
  const std::string host = "https://cdn.invalid/res/";
  std::unordered_map<std::string, Halvorn::FileVersion> entries;
  if (size >= 2 && data[0] == 0x1f && data[1] == 0x8b) {
    try {
      entries = FileVersionList::Read(bytes, host);
    } catch (const std::exception&) {
      return 0;  // a damaged gzip stream
    }
  } else {
    entries = FileVersionList::ParseVersionListText(bytes, host);
  }
  if (!FileVersionList::Problem(entries).empty()) return 0;
  std::vector<Halvorn::FileVersion> list;
  for (const auto& [name, entry] : entries) list.push_back(entry);
  FileVersionList::Write(list);
  return 0;
}
