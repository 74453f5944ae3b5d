// Fuzzes the soundbank information the packer turns into bank files, and each bank file written
// from it read back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/audio/BankFile.h"
#include "tools/fuzz/FuzzSupport.h"
#include "tools/halvorn-pack/SoundBanks.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  Fuzz::Quiet();
  Fuzz::MaxLen(argc, argv, 65536);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto files = Halvorn::Pack::BankFilesFromInfo(std::string(Fuzz::Text(data, size)), error);
  if (!files) return 0;
  for (const auto& [name, bytes] : *files)
    if (!AudioEngine::BankFile::Read(bytes, error)) __builtin_trap();
  return 0;
}
