// Fuzzes a saved ball trajectory file as the mini-game loads it; what loads must write back to a
// text that loads as the same trajectory.
#include <cstddef>
#include <cstdint>
#include <string>

#include "minigames/CompressedTrajectory.h"
#include "tools/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  Fuzz::Quiet();
  Fuzz::MaxLen(argc, argv, 65536);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto loaded = CompressedTrajectory::FromJson(std::string(Fuzz::Text(data, size)), error);
  if (!loaded) return 0;
  const std::string written = loaded->ToJson();
  auto again = CompressedTrajectory::FromJson(written, error);
  if (!again || again->ToJson() != written) __builtin_trap();
  return 0;
}
