// Fuzzes the version texts ("1.4.7") read from "version.txt" and from the gate's answers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "hotupdate/Version.h"
#include "tools/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Halvorn::Version version{std::string(Fuzz::Text(data, size))};
  // The parts print as a text that reads back to the same parts (the update check compares them).
  if (Halvorn::Version(version.ToString()) != version) std::abort();
  return 0;
}
