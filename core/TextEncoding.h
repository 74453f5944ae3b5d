#pragma once
// The text encodings the framework converts between, through the platform's code-page
// converter (ICU): UTF-8 (the program's texts), UTF-16 little-endian and GBK (code page 936).
// Byte strings are std::string. Stateless; any thread.
#include <optional>
#include <string>
#include <string_view>

namespace Halvorn {

class TextEncoding {
 public:
  // The GBK bytes of a UTF-8 text; characters GBK lacks become the converter's substitute.
  // None when the conversion fails.
  static std::optional<std::string> Utf8ToGbk(std::string_view utf8);
  // The UTF-8 text of GBK bytes; an incomplete character at the end (a cut double-byte one) is
  // dropped. None when the conversion fails.
  static std::optional<std::string> GbkToUtf8(std::string_view gbk);
  // The UTF-16 little-endian bytes of a UTF-8 text; ill-formed bytes become U+FFFD.
  static std::string Utf8ToUtf16Le(std::string_view utf8);
};

}  // namespace Halvorn
