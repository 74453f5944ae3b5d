// The shaping and reordering of logical Arabic text into drawing order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/Diacritics.h"
#include "ui/Numbers.h"
#include "ui/RTLCorrecter.h"
#include "ui/test/support/CodePointsHex.h"
#include "ui/TextCodePoints.h"

namespace {

using ArabicShaping::NumberStyles;
using ArabicShaping::RTLCorrecter;

using RtlTest::Hex;

// One row of the tables below. The expected text is in drawing order, leftmost character first, so
// an Arabic word appears there with its last letter in front. Rows that name no style or flip get
// ASCII digits and unmirrored brackets.
struct Case {
  const char* name;
  std::u32string input;
  std::u32string expected;
  NumberStyles style = NumberStyles::Arabic;
  bool flip = false;
};

class CorrectCases : public ::testing::TestWithParam<Case> {};

TEST_P(CorrectCases, GivesTheDrawingOrder) {
  const Case& c = GetParam();
  // Both sides are compared as hexadecimal code points, so a failure prints values that can be
  // read in order instead of glyphs a terminal may reorder itself.
  EXPECT_EQ(Hex(RTLCorrecter::Correct(c.input, c.flip, c.style)), Hex(c.expected)) << c.name;
}

// Letters: beh 0628 (joins both sides, FE8F..), alef 0627 (joins before, FE8D..), hamza 0621
// (never joins, FE80), lam 0644, meem 0645 (FEE1..), seen 0633 (FEB1..), teh 062A (FE95..).
INSTANTIATE_TEST_SUITE_P(
    Shaping, CorrectCases,
    ::testing::Values(
        Case{"isolated", U"\u0628", U"\uFE8F"},
        Case{"initial and final", U"\u0628\u0628", U"\uFE90\uFE91"},
        Case{"medial", U"\u0628\u062A\u0628", U"\uFE90\uFE98\uFE91"},
        Case{"beh alef: initial, final", U"\u0628\u0627", U"\uFE8E\uFE91"},
        Case{"alef joins nothing after it", U"\u0627\u0628", U"\uFE8F\uFE8D"},
        Case{"seen lam alef meem", U"\u0633\u0644\u0627\u0645", U"\uFEE1\uFEFC\uFEB3"},
        Case{"lam alef alone", U"\u0644\u0627", U"\uFEFB"},
        Case{"lam alef with madda", U"\u0644\u0622", U"\uFEF5"},
        Case{"lam alef with hamza above keeps its hamza", U"\u0644\u0623", U"\uFEF7"},
        Case{"lam alef with hamza below after beh", U"\u0628\u0644\u0625", U"\uFEFA\uFE91"},
        Case{"hamza after two joining letters", U"\u0628\u0628\u0621", U"\uFE80\uFE90\uFE91"},
        Case{"a letter before hamza is not initial", U"\u0628\u0621", U"\uFE80\uFE8F"},
        Case{"yeh with hamza keeps its hamza", U"\u0626\u0628", U"\uFE90\uFE8B"},
        Case{"a separate hamza mark is composed", U"\u0627\u0654", U"\uFE83"},
        Case{"harakat vanish", U"\u0628\u064E\u0628\u0651\u0650", U"\uFE90\uFE91"},
        Case{"superscript alef vanishes", U"\u0647\u0670\u0630\u0627", U"\uFE8D\uFEAC\uFEEB"},
        Case{"Latin accents stay", U"caf\u00E9", U"caf\u00E9"},
        Case{"peh gaf tcheh jeh", U"\u067E\u06AF\u0686\u0698", U"\uFB8B\uFB7D\uFB95\uFB58"},
        Case{"Persian letters outside the table are still right to left", U"\u06A9\u062A\u0627\u0628",
             U"\uFE8F\uFE8E\uFE97\u06A9"}));

// Digits keep their left-to-right order inside a right-to-left line: beh alef 12 is drawn as 0661
// 0662, the space, then the word. The Persian_Urdu row draws from two blocks: 3, 7, 8 and 9 become
// 0663, 0667, 0668 and 0669, while the other digits come from 06F0 onwards.
INSTANTIATE_TEST_SUITE_P(
    Numbers, CorrectCases,
    ::testing::Values(
        Case{"Hindu digits after a word and a space", U"\u0628\u0627 12", U"\u0661\u0662 \uFE8E\uFE91",
             NumberStyles::Hindu},
        Case{"all digits Hindu", U"0123456789", U"\u0660\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669",
             NumberStyles::Hindu},
        Case{"all digits Persian_Urdu", U"0123456789",
             U"\u06F0\u06F1\u06F2\u0663\u06F4\u06F5\u06F6\u0667\u0668\u0669", NumberStyles::Persian_Urdu},
        Case{"Arabic-Indic digits to ASCII", U"\u0661\u0669", U"19", NumberStyles::Arabic},
        Case{"one fifth is no digit", U"\u2155", U"\u2155", NumberStyles::Hindu},
        Case{"a number between words keeps its spaces", U"\u0628 42 \u0628",
             U"\uFE8F \u0664\u0662 \uFE8F", NumberStyles::Hindu}));

// One Arabic letter makes the whole line right to left: runs swap places, but a Latin run keeps
// its inner order. A mark between a Latin word and Arabic follows the line, not the word, so "ab!
// " before beh is drawn as beh, space, "!", "ab". A percent sign after a number moves with the
// number. With no Arabic at all, the line comes back as typed.
INSTANTIATE_TEST_SUITE_P(
    Runs, CorrectCases,
    ::testing::Values(
        Case{"Latin, space, Arabic word", U"abc \u0628\u0627", U"\uFE8E\uFE91 abc"},
        Case{"Arabic word, space, Latin", U"\u0628\u0627 abc", U"abc \uFE8E\uFE91"},
        Case{"Latin words inside Arabic keep their order", U"\u0628 ab cd \u0627", U"\uFE8D ab cd \uFE8F"},
        Case{"two spaces before Arabic", U"ab  \u0628", U"\uFE8F  ab"},
        Case{"a mark at the end of an Arabic line", U"\u0628\u0627!", U"!\uFE8E\uFE91"},
        Case{"marks keep their typed order right to left", U"\u0628!?", U"?!\uFE8F"},
        Case{"marks after a Latin word before Arabic", U"ab! \u0628", U"\uFE8F !ab"},
        Case{"Arabic comma between words", U"\u0628\u060C \u062A", U"\uFE95 \u060C\uFE8F"},
        Case{"a number's percent sign stays with it", U"\u0628 12%", U"12% \uFE8F"},
        Case{"a line without Arabic keeps its order", U"Hi (you)!", U"Hi (you)!"},
        Case{"emoji pass whole", U"\u0628 \U0001F600 \u0627", U"\uFE8D \U0001F600 \uFE8F"},
        Case{"empty", U"", U""}));

// Reversing the line alone turns "(beh)" into ")beh(", because the characters change places but
// not shape. FlipBracket replaces each one with its opposite, which gives "(beh)" again. Brackets
// around a Latin run or a number are drawn left to right together with it, so they must stay as
// typed even when the flag is on.
INSTANTIATE_TEST_SUITE_P(
    Brackets, CorrectCases,
    ::testing::Values(
        Case{"kept without FlipBracket", U"(\u0628)", U")\uFE8F("},
        Case{"mirrored with FlipBracket", U"(\u0628)", U"(\uFE8F)", NumberStyles::Arabic, true},
        Case{"full-width mirrored", U"\uFF08\u0628\uFF09", U"\uFF08\uFE8F\uFF09", NumberStyles::Arabic, true},
        Case{"inside a Latin run not mirrored", U"\u0628 (ab) \u0627", U"\uFE8D (ab) \uFE8F", NumberStyles::Arabic,
             true},
        Case{"around a number not mirrored", U"\u0628 [12] \u0627", U"\uFE8D [12] \uFE8F", NumberStyles::Arabic,
             true},
        Case{"around a Latin run at the line start", U"(ab) \u0628", U"\uFE8F (ab)", NumberStyles::Arabic, true},
        Case{"a Latin word before bracketed Arabic", U"ab (\u0628)", U"(\uFE8F) ab", NumberStyles::Arabic, true}));

// Lines are shaped and reordered one at a time and stay in their order from top to bottom. A break
// at the end of the text is kept here. Two behs with a break between them both take the isolated
// form FE8F, not the final and initial forms they have when adjacent.
INSTANTIATE_TEST_SUITE_P(
    Lines, CorrectCases,
    ::testing::Values(
        Case{"each line on its own", U"\u0628\u0627\n\u0644\u0627", U"\uFE8E\uFE91\n\uFEFB"},
        Case{"CR LF becomes LF", U"\u0628\r\n\u0627\r\n", U"\uFE8F\n\uFE8D\n"},
        Case{"empty lines stay", U"\n\n\u0628", U"\n\n\uFE8F"},
        Case{"no joining across lines", U"\u0628\n\u0628", U"\uFE8F\n\uFE8F"}));

TEST(RTLCorrecter, AbsentTextIsEmpty) {
  // Absent text is distinct from empty text on input, but both give an empty string. The Lua
  // binding gives the same result for nil.
  EXPECT_EQ(RTLCorrecter::Correct(std::nullopt, false, NumberStyles::Hindu), "");
}

TEST(RTLCorrecter, Utf8InAndOut) {
  // "سلام 12 😀" with Hindu digits: the emoji's four UTF-8 bytes come back whole, at the line's
  // right-to-left end.
  const std::string in = "\u0633\u0644\u0627\u0645 12 \U0001F600";
  // Traced from the left: the emoji was typed last and so comes first, then 12 with its digits in
  // order, then the word from its end: isolated meem FEE1, the lam alef ligature FEFC, initial
  // seen FEB3.
  EXPECT_EQ(RTLCorrecter::Correct(in, false, NumberStyles::Hindu), "\U0001F600 \u0661\u0662 \uFEE1\uFEFC\uFEB3");
}

TEST(RTLCorrecter, IllFormedUtf8BecomesReplacementCharacters) {
  // C3 opens a two-byte sequence that the text ends before completing; it becomes a single U+FFFD,
  // and the "a" before it survives.
  EXPECT_EQ(RTLCorrecter::Correct(std::string_view("a\xC3", 2), false, NumberStyles::Arabic), "a\uFFFD");
}

TEST(RTLCorrecter, SetsTheSettingsItUses) {
  // Correct stores its flag and style arguments in the static Settings, where they remain after
  // the call. Code that reads Settings therefore sees the values of the latest correction.
  RTLCorrecter::Correct(std::string_view("x"), true, NumberStyles::Persian_Urdu);
  EXPECT_TRUE(ArabicShaping::Settings::FlipBracket);
  EXPECT_EQ(ArabicShaping::Settings::NumberStyle, NumberStyles::Persian_Urdu);
}

TEST(Numbers, OtherCharactersUnchanged) {
  // The Roman eight and the one half have numeric values in Unicode but are not decimal digits, so
  // they must pass through even in Hindu style.
  for (char32_t c : {U'a', U' ', U'\u0628', U'\u2167' /* Roman eight */, U'\u00BD'})
    EXPECT_EQ(ArabicShaping::Numbers::Correct(c, NumberStyles::Hindu), c);
  // A style outside the enumeration leaves the digit as it is.
  EXPECT_EQ(ArabicShaping::Numbers::Correct(U'7', static_cast<NumberStyles>(9)), U'7');
}

TEST(Diacritics, RemovesOnlyHarakat) {
  // Damma, kasra and fatha are dropped and the three letters under them remain.
  EXPECT_EQ(ArabicShaping::Diacritics::RemoveDiacritics(std::string_view("\u0643\u064F\u062A\u0650\u0628\u064E")),
            "\u0643\u062A\u0628");
  // In these letters the madda or hamza is part of a single code point, so removing marks must not
  // reduce them to a bare alef, waw or yeh.
  EXPECT_EQ(ArabicShaping::Diacritics::RemoveDiacritics(std::string_view("\u0622\u0623\u0625\u0624\u0626")),
            "\u0622\u0623\u0625\u0624\u0626");
  // A combining accent is composed with its letter rather than dropped: two code points go in and
  // one comes out.
  EXPECT_EQ(ArabicShaping::Diacritics::RemoveDiacritics(std::string_view("e\u0301")), "\u00E9");
}

// The pending run is passed in back to front, so appending it in reverse restores its reading
// order: "cba" is added as "abc". Both strings are changed in place, and the emptied run is ready
// for the next one.
TEST(Correcter, ConcatenateReversesThePendingRunAndEmptiesIt) {
  std::u32string arabic = U"\uFE8F";
  std::u32string other = U"cba";
  ArabicShaping::Correcter::ConcatenateNotArabicWithArabic(arabic, other);
  EXPECT_EQ(arabic, U"\uFE8Fabc");
  EXPECT_TRUE(other.empty());
}

TEST(CharacterInfoCollection, OutOfRangeIsAbsent) {
  auto collection = ArabicShaping::Correcter::Collect(U"\u0628a1.(");
  ASSERT_EQ(collection.Count(), 5);
  // Valid indexes are 0 to 4 here. Either side of that gives null, so code looking at a neighbour
  // of the first or last character tests the pointer rather than the index.
  EXPECT_EQ(collection[-1], nullptr);
  EXPECT_EQ(collection[5], nullptr);
  EXPECT_TRUE(collection[0]->IsArabic);
  // Beh joins on both sides, so it has the full set of shapes.
  EXPECT_EQ(collection[0]->Shapes, ArabicShaping::ArabicLetterShapes::All);
  EXPECT_FALSE(collection[1]->IsArabic);
  EXPECT_TRUE(collection[2]->IsNumber);
  EXPECT_TRUE(collection[3]->IsPunctuation);
  EXPECT_TRUE(collection[4]->IsBracket);
  collection.RemoveAt(0);
  EXPECT_EQ(collection.Count(), 4);
}

TEST(UnicodeContextualMapping, Tables) {
  using M = ArabicShaping::UnicodeContextualMapping;
  EXPECT_EQ(M::GetArabicLetter(0x0644)->IsolatedUnicode, U'\uFEDD');
  // Being in the Arabic block is not enough: a letter missing from the table gives null just as a
  // Latin one does, so callers must check before using the result.
  EXPECT_EQ(M::GetArabicLetter(0x063B), nullptr);
  EXPECT_EQ(M::GetArabicLetter(U'a'), nullptr);
  EXPECT_TRUE(M::CheckIfCouldBeLigature(0x0644));
  EXPECT_FALSE(M::CheckIfCouldBeLigature(0x0628));
  // The lookup works from either half of a pair, opening to closing and closing to opening. Zero
  // means that the character has no opposite.
  EXPECT_EQ(M::Opposite(U'<'), U'>');
  EXPECT_EQ(M::Opposite(U'\uFF5D'), U'\uFF5B');
  EXPECT_EQ(M::Opposite(U'a'), 0u);
  EXPECT_EQ(M::Ligatures().size(), 4u);
  EXPECT_EQ(static_cast<int>(ArabicShaping::ArabicLetterShapes::All), 273);
}

}  // namespace
