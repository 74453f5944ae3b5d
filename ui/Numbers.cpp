/*
 * Maps a decimal digit of any script to the digit of the same value in the chosen style; other
 * characters pass through unchanged. The table called Arabic holds the ASCII digits 0 to 9.
 */
#include "ui/Numbers.h"

#include <unicode/uchar.h>

namespace ArabicShaping {

const std::array<char32_t, 10> Numbers::Arabic = {0x0030, 0x0031, 0x0032, 0x0033, 0x0034,
                                                  0x0035, 0x0036, 0x0037, 0x0038, 0x0039};
const std::array<char32_t, 10> Numbers::Hindu = {0x0660, 0x0661, 0x0662, 0x0663, 0x0664,
                                                 0x0665, 0x0666, 0x0667, 0x0668, 0x0669};
const std::array<char32_t, 10> Numbers::Persian_Urdu = {0x06F0, 0x06F1, 0x06F2, 0x0663, 0x06F4,
                                                        0x06F5, 0x06F6, 0x0667, 0x0668, 0x0669};

char32_t Numbers::Correct(char32_t charNumber, NumberStyles style) {
  // Only decimal digits: a fraction or a Roman numeral has no digit to stand for it.
  if (u_charType(static_cast<UChar32>(charNumber)) != U_DECIMAL_DIGIT_NUMBER) return charNumber;
  // The value serves as the table index: U+0665 gives 5, which Arabic turns into U+0035 and Hindu
  // back into U+0665.
  const int32_t value = u_charDigitValue(static_cast<UChar32>(charNumber));
  if (value < 0 || value > 9) return charNumber;
  switch (style) {
    case NumberStyles::Persian_Urdu: return Persian_Urdu[static_cast<size_t>(value)];
    case NumberStyles::Hindu: return Hindu[static_cast<size_t>(value)];
    case NumberStyles::Arabic: return Arabic[static_cast<size_t>(value)];
  }
  // Reached only for a style outside the three handled above.
  return charNumber;
}

}  // namespace ArabicShaping
