/*
 * Converts UTF-8 to code points and back with ICU's macros, sizing each output for its worst case
 * beforehand.
 */
#include "ui/TextCodePoints.h"

#include <unicode/utf8.h>

namespace Halvorn::UI {

std::u32string TextCodePoints::FromUtf8(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
  const int64_t length = static_cast<int64_t>(utf8.size());
  for (int64_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT_OR_FFFD(s, i, length, c);
    out.push_back(static_cast<char32_t>(c));
  }
  return out;
}

void TextCodePoints::AppendUtf8(std::string& out, std::u32string_view text) {
  size_t at = out.size();
  // Four bytes is the longest UTF-8 form, so the unchecked append below stays inside the buffer;
  // the last resize trims it.
  out.resize(at + text.size() * 4);
  auto* s = reinterpret_cast<uint8_t*>(out.data());
  for (char32_t c : text) {
    UChar32 cp = static_cast<UChar32>(c);
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    U8_APPEND_UNSAFE(s, at, cp);
  }
  out.resize(at);
}

}  // namespace Halvorn::UI
