// Fuzzes the packaged loading-tip table (rows of language columns) as LoadingTip reads it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "hotupdate/LoadingTip.h"
#include "tools/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  Fuzz::Quiet();
  Fuzz::MaxLen(argc, argv, 65536);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Halvorn::LoadingTip::ReadJson(std::string(Fuzz::Text(data, size)));
  return 0;
}
