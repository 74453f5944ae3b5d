#pragma once
// One character of a line being shaped, and the line as a list of them.
//
// `Character` holds a whole code point, so characters outside the Basic Multilingual Plane
// (emoji) are one element and can never be split by shaping or reordering.
#include <vector>

#include "ui/UnicodeContextualMapping.h"

namespace ArabicShaping {

struct CharacterInfo {
  ArabicLetterShapes Shapes = ArabicLetterShapes::Isolated;  // Isolated for non-table characters
  char32_t Character = 0;                                      // rewritten in place while shaping
  bool IsArabic = false;
  bool IsLigature = false;
  bool IsNumber = false;
  bool IsPunctuation = false;  // recorded, consulted by nothing
  bool IsBracket = false;

  bool IsSpace() const { return Character == U' '; }
  void ToFinishingLetter() { Character += 1; }
  void ToLeadingLetter() { Character += 2; }
  void ToMiddleLetter() { Character += 3; }
};

class CharacterInfoCollection {
 public:
  std::vector<CharacterInfo> CharactersInfo;

  // nullptr for an index outside 0 .. Count() - 1.
  CharacterInfo* operator[](int index) {
    return index >= 0 && index < Count() ? &CharactersInfo[static_cast<size_t>(index)] : nullptr;
  }
  const CharacterInfo* operator[](int index) const {
    return index >= 0 && index < Count() ? &CharactersInfo[static_cast<size_t>(index)] : nullptr;
  }
  int Count() const { return static_cast<int>(CharactersInfo.size()); }
  void RemoveAt(int index) { CharactersInfo.erase(CharactersInfo.begin() + index); }
};

}  // namespace ArabicShaping
