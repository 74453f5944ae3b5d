// Fuzzes the decompressors: gunzip (downloaded files, version lists) within a size cap, and the
// zlib stream of reports, bare and in Base64.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "core/Util.h"
#include "tools/fuzz/FuzzSupport.h"

using Halvorn::Util;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = Fuzz::Text(data, size);
  try {
    Util::UnzipBytes(bytes, size_t{16} << 20);
  } catch (const std::exception&) {
  }
  try {
    Util::DecompressToString(bytes);
  } catch (const std::exception&) {
  }
  try {
    Util::DecodeReport(bytes);
  } catch (const std::exception&) {
  }
  return 0;
}
