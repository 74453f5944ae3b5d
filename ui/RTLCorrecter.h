#pragma once
// Turns logical Arabic (Persian, Urdu) text into what a left-to-right renderer must draw: letters
// in their contextual presentation forms with lam-alef ligatures, digits in the chosen set,
// brackets optionally mirrored, and each line reordered so Arabic reads right to left while runs
// of other characters (Latin words, numbers) keep their own left-to-right order. Main thread only:
// `Settings` is process-wide and each Correct call sets it before the steps read it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/CharacterInfo.h"
#include "ui/Numbers.h"

namespace ArabicShaping {

struct Settings {
  static inline NumberStyles NumberStyle = NumberStyles::Arabic;
  static inline bool FlipBracket = false;
};

class Correcter {
 public:
  // Shapes and reorders one line (no line separator in it).
  static std::u32string Repair(std::u32string_view line);
  // Appends notArabicCharList reversed to arabicCharList and empties it.
  static void ConcatenateNotArabicWithArabic(std::u32string& arabicCharList, std::u32string& notArabicCharList);

  // The line as characters with their classes (the harakat already removed).
  static CharacterInfoCollection Collect(std::u32string_view line);
  // Contextual forms, ligatures and digits, in place and in logical order.
  static void Shape(CharacterInfoCollection& collection);
  // The shaped line in drawing order.
  static std::u32string Reorder(const CharacterInfoCollection& collection);
};

class RTLCorrecter {
 public:
  static constexpr char32_t NewLine = U'\n';

  // The whole correction of a possibly multi-line text: carriage returns removed, each line
  // repaired, lines joined with U+000A in their order. Absent text gives the empty text.
  static std::string Correct(std::optional<std::string_view> text, bool flipBracket, NumberStyles numberStyle);
  static std::u32string Correct(std::u32string_view text, bool flipBracket, NumberStyles numberStyle);
};

// Installs the Lua surface (ArabicShaping.NumberStyles, ArabicShaping.RTLCorrecter.Correct).
void RegisterRTLCorrecterLua();

}  // namespace ArabicShaping
