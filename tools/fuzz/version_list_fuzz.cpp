// Fuzzes the version list ("name=md5=size" lines) as a download brings it: parsed, checked for
// names and MD5s that may not become files, and written back as text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "hotupdate/FileVersionList.h"
#include "tools/fuzz/FuzzSupport.h"

using Halvorn::FileVersionList;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto entries = FileVersionList::ParseVersionListText(std::string(Fuzz::Text(data, size)),
                                                             "https://cdn.invalid/res/");
  if (!FileVersionList::Problem(entries).empty()) return 0;
  std::vector<Halvorn::FileVersion> list;
  for (const auto& [name, entry] : entries) list.push_back(entry);
  FileVersionList::ToText(list);
  return 0;
}
