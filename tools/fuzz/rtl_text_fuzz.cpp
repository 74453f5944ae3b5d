// Fuzzes right-to-left text correction (shaping, joining, reordering, digits, brackets) on any
// bytes as text; the first byte picks the bracket flip and the digit style.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/fuzz/FuzzSupport.h"
#include "ui/RTLCorrecter.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const auto style = static_cast<ArabicShaping::NumberStyles>(data[0] % 3);
  ArabicShaping::RTLCorrecter::Correct(Fuzz::Text(data + 1, size - 1), (data[0] & 4) != 0, style);
  return 0;
}
