// Fuzzes the on-demand file version list as it is downloaded and parsed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "hotupdate/DynamicFileVersionList.h"
#include "tools/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Halvorn::DynamicFileVersionList::ParseVersionListText(std::string(Fuzz::Text(data, size)), "https://cdn.invalid/res/");
  return 0;
}
