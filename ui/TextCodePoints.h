#pragma once
// UTF-8 text to code points and back, for the text classes that work on whole characters.
#include <string>
#include <string_view>

namespace Halvorn::UI {

class TextCodePoints {
 public:
  // Ill-formed bytes become U+FFFD.
  static std::u32string FromUtf8(std::string_view utf8);
  static void AppendUtf8(std::string& out, std::u32string_view text);
  static std::string ToUtf8(std::u32string_view text) {
    std::string out;
    AppendUtf8(out, text);
    return out;
  }
};

}  // namespace Halvorn::UI
