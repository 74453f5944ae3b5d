// Fuzzes the bundle-name maps of the configuration bundle ("bundlenamemap", "filetobundle"): a
// JSON object of texts read as it is and reversed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "resources/BundleConfig.h"
#include "tools/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(Fuzz::Text(data, size));
  const auto map = Halvorn::BundleConfig::ReadJson(text);
  const auto reverse = Halvorn::BundleConfig::ReadJsonReverse(text);
  // Both read the same texts: one parses exactly when the other does.
  if (!map != !reverse) std::abort();
  for (const auto& [key, value] : map ? *map : Halvorn::BundleConfig::NameMap{}) Halvorn::BundleConfig::GetFirstDir(key);
  return 0;
}
