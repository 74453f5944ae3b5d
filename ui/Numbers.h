#pragma once
// Digit sets and the conversion of a digit into the chosen set.
#include <array>
#include <cstdint>

namespace ArabicShaping {

enum class NumberStyles : int32_t {
  Arabic = 0,        // ASCII digits
  Hindu = 1,         // Arabic-Indic digits
  Persian_Urdu = 2,  // extended Arabic-Indic digits (3, 7, 8, 9 as the Arabic-Indic ones)
};

class Numbers {
 public:
  // Indexed by digit value.
  static const std::array<char32_t, 10> Arabic;
  static const std::array<char32_t, 10> Hindu;
  static const std::array<char32_t, 10> Persian_Urdu;

  // A decimal digit (of any script) as the digit of the same value in `style`; every other
  // character, other numerics such as U+2155 included, comes back unchanged.
  static char32_t Correct(char32_t charNumber, NumberStyles style);
};

}  // namespace ArabicShaping
