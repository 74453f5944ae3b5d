// Fuzzes the packing rules of the configuration bundle ("bundle"): a JSON array of rules, each
// element checked on its own.
#include <cstddef>
#include <cstdint>
#include <string>

#include "resources/BundleEditor.h"
#include "tools/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Halvorn::BundleEditor::ReadJson(std::string(Fuzz::Text(data, size)));
  return 0;
}
