#pragma once
// Removal of the Arabic vowel marks before shaping.
#include <string>
#include <string_view>

namespace ArabicShaping {

class Diacritics {
 public:
  // The text composed (Unicode form C), without the harakat: U+064B to U+065F and U+0670.
  // Precomposed letters keep their hamza and madda (alef with hamza stays U+0623), and a letter
  // written with a separate hamza or madda mark is composed into the precomposed one first.
  // Marks of other scripts (Latin accents) stay.
  static std::u32string RemoveDiacritics(std::u32string_view text);
  static std::string RemoveDiacritics(std::string_view utf8);
};

}  // namespace ArabicShaping
