#pragma once
// The Arabic letter, ligature and bracket tables, and the shaping steps that use them. The
// tables are built once, on first use, and never change afterwards.
#include <cstdint>
#include <vector>

namespace ArabicShaping {

class CharacterInfoCollection;

// How a letter joins. Only ever compared for equality.
enum class ArabicLetterShapes : int32_t {
  Isolated = 0,  // never joins: isolated form only
  End = 1,       // joins to the letter before it: isolated and final forms
  All = 273,     // joins on both sides: isolated, final, initial and medial forms
};

struct ArabicLetter {
  char32_t IsolatedUnicode = 0;  // final, initial and medial forms follow at +1, +2, +3
  ArabicLetterShapes Shapes = ArabicLetterShapes::Isolated;
};

struct ArabicLigatureLetter {
  std::vector<char32_t> Letters;  // the letters it replaces, in logical order
  char32_t LigatureUnicode = 0;   // its isolated form; the final form follows at +1
  ArabicLetterShapes Shapes = ArabicLetterShapes::End;
};

class UnicodeContextualMapping {
 public:
  // The letter's table entry, or nullptr.
  static const ArabicLetter* GetArabicLetter(char32_t letter);
  static bool IsGeneralIsolatedArabic(char32_t letter) { return GetArabicLetter(letter) != nullptr; }
  static bool IsBracket(char32_t c) { return Opposite(c) != 0; }
  // The letter starts some ligature.
  static bool CheckIfCouldBeLigature(char32_t letter);
  // Replaces the letters at `index` by the ligature they spell, if any; true when one was formed.
  static bool LigatureConvert(CharacterInfoCollection& collection, int index);
  // The character at `index` takes its isolated form and joining class from the letter table.
  static void Convert(CharacterInfoCollection& collection, int index);
  // The character at `index` becomes its mirror when it is a bracket.
  static void ConvertBracke(CharacterInfoCollection& collection, int index);

  // The bracket's mirror, or 0 for a character that is none.
  static char32_t Opposite(char32_t c);
  static const std::vector<ArabicLigatureLetter>& Ligatures();
};

}  // namespace ArabicShaping
