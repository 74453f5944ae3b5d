// Fuzzes a UI package description (a .fui a hot update brings): added, every item built, removed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ui/UIPackage.h"
#include "tools/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  Fuzz::Quiet();
  Fuzz::MaxLen(argc, argv, 65536);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  if (auto package = UIPackage::UIPackage::AddPackageFromDescription(std::string(Fuzz::Text(data, size)), &error)) {
    int built = 0;
    for (const auto& item : package->items()) {
      if (++built > 64) break;
      UIPackage::UIPackage::CreateObject(item);
    }
  }
  UIPackage::UIPackage::RemoveAllPackages();
  return 0;
}
