// Fuzzes composite formatting ("{0,-8:F2}"): the input is the format text, filled with one
// argument of every kind; the same text is also tried as the format string of each argument.
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "core/CompositeFormat.h"
#include "tools/fuzz/FuzzSupport.h"

using Halvorn::CompositeFormat;
using Halvorn::FormatArg;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::array<FormatArg, 9> args = {
      FormatArg(int64_t{-1234567}), FormatArg(uint64_t{std::numeric_limits<uint64_t>::max()}),
      FormatArg(3.14159),           FormatArg(-0.5f),
      FormatArg("text"),            FormatArg(true),
      FormatArg(),                  FormatArg(std::numeric_limits<double>::infinity()),
      FormatArg(int8_t{-128})};
  const std::string_view text = Fuzz::Text(data, size);
  try {
    CompositeFormat::Format(text, args);
  } catch (const Halvorn::FormatError&) {
  }
  for (const FormatArg& arg : args) {
    try {
      CompositeFormat::ToText(arg, text);
    } catch (const Halvorn::FormatError&) {
    }
  }
  return 0;
}
