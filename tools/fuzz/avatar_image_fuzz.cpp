// Fuzzes an avatar as it arrives: Base64 image text decoded into a texture and cached.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sdk/CustomHead.h"
#include "tools/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  halvornsdk::CustomHead::GetTexture(std::string(Fuzz::Text(data, size)));
  halvornsdk::CustomHead::CleanCachedTextures();
  return 0;
}
