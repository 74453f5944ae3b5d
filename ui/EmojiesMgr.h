#pragma once
// The emoji table handed to rich text fields (code point -> the package image item named by the
// code point in lower-case hexadecimal) and emoji entry into text inputs. Main thread only.
#include <cstdint>
#include <map>
#include <string>

#include "platform/ui/Emoji.h"

namespace UIPackage {
class GTextInput;
}

namespace Halvorn::UI {

class EmojiesMgr {
 public:
  static EmojiesMgr& getInstance();

  std::map<uint32_t, UIPackage::Emoji>& GetEmojies() { return _emojies; }
  // The first registration of a code point wins; an emoji without its image item is left out.
  void AddEmojie(uint32_t key, const std::string& pkgName, const std::string& resName);
  // Replaces the input's selection by the character of a hexadecimal code point; a text that is
  // no hexadecimal number (or no code point) raises std::invalid_argument.
  void TextInputAddEmojie(UIPackage::GTextInput* input, const std::string& resName);
  // The first character's code point in lower-case hexadecimal ("" for an empty text).
  static std::string EmojieTo16String(const std::string& text);

 private:
  std::map<uint32_t, UIPackage::Emoji> _emojies;
};

}  // namespace Halvorn::UI
