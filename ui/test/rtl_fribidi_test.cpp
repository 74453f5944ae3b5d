// Where the correction and the Unicode rules agree, its output equals FriBidi's, character for
// character.
#include <gtest/gtest.h>

#include "ui/RTLCorrecter.h"
#include "ui/test/support/CodePointsHex.h"
#include "ui/test/support/ArabicLines.h"
#include "ui/test/support/FriBidiReference.h"

namespace {

using ArabicShaping::NumberStyles;
using ArabicShaping::RTLCorrecter;

using RtlTest::Hex;

void ExpectEqualToFriBidi(bool withNumbers, unsigned seed, bool withLatin = false) {
  RtlTest::FriBidiReference fribidi;
  int compared = 0;
  for (const std::u32string& line : RtlTest::ArabicLines(3000, withNumbers, seed, withLatin)) {
    // FriBidi mirrors the brackets it draws right to left, as FlipBracket asks.
    const std::u32string ours = RTLCorrecter::Correct(line, true, NumberStyles::Arabic);
    const std::u32string reference = fribidi.Visual(line);
    ASSERT_EQ(Hex(ours), Hex(reference)) << "line:" << Hex(line);
    ++compared;
  }
  EXPECT_EQ(compared, 3000);
}

TEST(RtlFriBidi, ArabicLinesEqualFriBidi) { ExpectEqualToFriBidi(false, 1); }

TEST(RtlFriBidi, ArabicLinesWithNumbersEqualFriBidi) { ExpectEqualToFriBidi(true, 2); }

TEST(RtlFriBidi, ArabicLinesWithNumbersLatinWordsBracketsAndMarksEqualFriBidi) { ExpectEqualToFriBidi(true, 3, true); }

TEST(RtlFriBidi, TheReferenceShapesAndLigates) {
  // A check of the reference itself: seen, lam, alef, meem.
  RtlTest::FriBidiReference fribidi;
  EXPECT_EQ(fribidi.Visual(U"\u0633\u0644\u0627\u0645"), U"\uFEE1\uFEFC\uFEB3");
}

}  // namespace
