// Fuzzes the packaged channel file (Base64 of one JSON object) as SdkConfig reads it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sdk/SdkConfig.h"
#include "tools/fuzz/FuzzApp.h"
#include "tools/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  Fuzz::Quiet();
  Fuzz::MaxLen(argc, argv, 131072);
  Fuzz::App::Get();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fuzz::App::Get().Package(halvornsdk::SdkConfig::configFileName, Fuzz::Text(data, size));
  halvornsdk::SdkConfig::ResetForTests();
  halvornsdk::SdkConfig::Channel();
  halvornsdk::SdkConfig::GameId();
  return 0;
}
