/*
 * Pins down the text CompositeFormat::Format produces, mostly through tables of one format, one
 * argument and the expected result. A single parameterised test runs once per table row, and the
 * tables are grouped by default text, shortest floating-point digits, standard numeric formats and
 * custom numeric formats. Plain tests after them cover what a one-argument row cannot: several
 * items, brace escapes, alignment, malformed texts and enums. Standard and custom formats round
 * differently, and the tables hold rows that show the difference.
 */
#include "core/CompositeFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using Halvorn::CompositeFormat;
using Halvorn::FormatArg;
using Halvorn::FormatError;

namespace {

// The C++ type that `arg` is built from is part of the case: -1 formatted with X gives eight
// digits as an int and sixteen as an int64_t.
struct Case {
  const char* format;
  FormatArg arg;
  const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Without it a failing row would be shown as the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.format << "\" -> \"" << c.expected << '"'; }

class OneArgument : public ::testing::TestWithParam<Case> {};

TEST_P(OneArgument, Formats) {
  const Case& c = GetParam();
  EXPECT_EQ(CompositeFormat::Format(c.format, c.arg), c.expected);
}

// Default text of every kind of argument.
INSTANTIATE_TEST_SUITE_P(DefaultText, OneArgument, ::testing::Values(
    Case{"{0}", FormatArg(), ""},
    Case{"{0}", true, "True"},
    Case{"{0}", false, "False"},
    Case{"{0}", 42, "42"},
    Case{"{0}", -7, "-7"},
    Case{"{0}", std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
    Case{"{0}", std::numeric_limits<uint64_t>::max(), "18446744073709551615"},
    Case{"{0}", 'x', "x"},
    Case{"{0}", "text", "text"},
    Case{"{0}", std::string("owned"), "owned"},
    Case{"{0}", std::optional<int>(), ""},
    Case{"{0}", std::optional<int>(3), "3"},
    Case{"{0}", static_cast<const char*>(nullptr), ""}));

// The digits are the fewest that read back as the same double. The rows fit plain notation as long
// as the digits before the point do not exceed the larger of 15 and the count of significant
// digits: 1e14 has 15 and stays plain, 1e15 has 16 and switches, while 12345678901234568 has 17
// significant digits and stays plain. Small values switch between 0.0001 and 0.00001. Negative
// zero keeps its sign, and NaN ignores a numeric format.
INSTANTIATE_TEST_SUITE_P(DoubleShortest, OneArgument, ::testing::Values(
    Case{"{0}", 1.5, "1.5"},
    Case{"{0}", 0.1 + 0.2, "0.30000000000000004"},
    Case{"{0}", 1.0 / 3.0, "0.3333333333333333"},
    Case{"{0}", 1e21, "1E+21"},
    Case{"{0}", 1e15, "1E+15"},
    Case{"{0}", 1e14, "100000000000000"},
    Case{"{0}", 123456789012345.0, "123456789012345"},
    Case{"{0}", 12345678901234567.0, "12345678901234568"},
    Case{"{0}", 123456789012345678.0, "1.2345678901234568E+17"},
    Case{"{0}", -60.0, "-60"},
    Case{"{0}", 0.0, "0"},
    Case{"{0}", -0.0, "-0"},
    Case{"{0}", 0.0001, "0.0001"},
    Case{"{0}", 0.00001, "1E-05"},
    Case{"{0}", 1.25e-7, "1.25E-07"},
    Case{"{0}", std::numeric_limits<double>::max(), "1.7976931348623157E+308"},
    Case{"{0}", std::nan(""), "NaN"},
    Case{"{0}", std::numeric_limits<double>::infinity(), "Infinity"},
    Case{"{0}", -std::numeric_limits<double>::infinity(), "-Infinity"},
    Case{"{0:F2}", std::nan(""), "NaN"}));

// The shortest digits are those of the float, not of its widened double, so 0.1f prints 0.1; F10
// shows the widened value instead. The limit for plain notation is 7 rather than 15: 1234567 stays
// plain and 1e7 does not, but 16777216 needs its eight digits and stays plain.
INSTANTIATE_TEST_SUITE_P(FloatShortest, OneArgument, ::testing::Values(
    Case{"{0}", 0.1f, "0.1"},
    Case{"{0}", 1.5f, "1.5"},
    Case{"{0}", 1e7f, "1E+07"},
    Case{"{0}", 1234567.f, "1234567"},
    Case{"{0}", 16777216.f, "16777216"},
    Case{"{0}", 3.4028235e38f, "3.4028235E+38"},
    Case{"{0:F3}", 0.1f, "0.100"},
    Case{"{0:F10}", 0.1f, "0.1000000015"}));

// Doubles round from their exact binary value, with a true midpoint going to even. Integers round
// half away from zero: 125 with E1 gives 1.3, where to even would give 1.2. Rounding comes before
// grouping, so 999.96 with N1 becomes 1,000.0. The width of D does not count the sign, X uses the
// two's complement in the argument's own width, P multiplies by 100, and E writes at least three
// exponent digits where G writes two.
INSTANTIATE_TEST_SUITE_P(StandardNumeric, OneArgument, ::testing::Values(
    Case{"{0:F2}", 3.14159, "3.14"},
    Case{"{0:F}", 3.0, "3.00"},
    Case{"{0:F0}", 3.7, "4"},
    Case{"{0:F2}", 2.675, "2.67"},  // the double is 2.67499999...
    Case{"{0:F2}", 0.125, "0.12"},  // exact midpoint: to even
    Case{"{0:F2}", 7, "7.00"},
    Case{"{0:F1}", -0.04, "-0.0"},
    Case{"{0:f3}", 1e-9, "0.000"},
    Case{"{0:D3}", 7, "007"},
    Case{"{0:D3}", -7, "-007"},
    Case{"{0:D}", 1234, "1234"},
    Case{"{0:d1}", 0, "0"},
    Case{"{0:N0}", 1234567, "1,234,567"},
    Case{"{0:N2}", 1234.5, "1,234.50"},
    Case{"{0:N0}", -1234.56, "-1,235"},
    Case{"{0:N1}", 999.96, "1,000.0"},
    Case{"{0:N}", 12, "12.00"},
    Case{"{0:X}", 255, "FF"},
    Case{"{0:x4}", 255, "00ff"},
    Case{"{0:X}", -1, "FFFFFFFF"},
    Case{"{0:X}", int64_t(-1), "FFFFFFFFFFFFFFFF"},
    Case{"{0:X}", int16_t(-2), "FFFE"},
    Case{"{0:X2}", uint8_t(10), "0A"},
    Case{"{0:E2}", 12345.678, "1.23E+004"},
    Case{"{0:e3}", 0.000125, "1.250e-004"},
    Case{"{0:E}", 0.0, "0.000000E+000"},
    Case{"{0:E1}", 125, "1.3E+002"},
    Case{"{0:G3}", 1234.5678, "1.23E+03"},
    Case{"{0:G6}", 1234.5678, "1234.57"},
    Case{"{0:g2}", 0.00001234, "1.2e-05"},
    Case{"{0:G3}", 123456, "1.23E+05"},
    Case{"{0:G}", 123456, "123456"},
    Case{"{0:R}", 0.1, "0.1"},
    Case{"{0:P1}", 0.1234, "12.3 %"},
    Case{"{0:P0}", 1, "100 %"},
    Case{"{0:P}", -0.5, "-50.00 %"}));

// Sections are positive, negative and zero. The negative section prints no sign of its own, but an
// empty one falls back to the first with the sign. The zero section is chosen after rounding, so
// 0.01 under 0.0 prints "zero". A comma directly before the point or the end divides by 1000:
// 12345 becomes 12.345 and prints 12. A negative value that rounds to zero loses its sign here,
// while F1 keeps it for -0.04.
INSTANTIATE_TEST_SUITE_P(CustomNumeric, OneArgument, ::testing::Values(
    Case{"{0:0.00}", 3.14159, "3.14"},
    Case{"{0:0.00}", 2, "2.00"},
    Case{"{0:0.00}", -2.5, "-2.50"},
    Case{"{0:0.00}", -0.001, "0.00"},
    Case{"{0:0.##}", 1.5, "1.5"},
    Case{"{0:0.##}", 2.0, "2"},
    Case{"{0:#.##}", 0.5, ".5"},
    Case{"{0:#}", 0, ""},
    Case{"{0:00}", 5, "05"},
    Case{"{0:000}", 12345, "12345"},
    Case{"{0:#,##0}", 1234567, "1,234,567"},
    Case{"{0:#,##0.0}", 1234.56, "1,234.6"},
    Case{"{0:#,#}", 100, "100"},
    Case{"{0:0,}", 12345, "12"},
    Case{"{0:0,.0}", 12345, "12.3"},
    Case{"{0:0%}", 0.256, "26%"},
    Case{"{0:0.0%}", 0.5, "50.0%"},
    Case{"{0:0.###E+0}", 12345, "1.235E+4"},
    Case{"{0:0.0e0}", 0.00012, "1.2e-4"},
    Case{"{0:00.00E+00}", 12345, "12.35E+03"},
    Case{"{0:0;(0);zero}", -5, "(5)"},
    Case{"{0:0;(0);zero}", 0, "zero"},
    Case{"{0:0;(0);zero}", 5, "5"},
    Case{"{0:0.0;(0.0);zero}", 0.01, "zero"},
    Case{"{0:0;;none}", -3, "-3"},
    Case{"{0:'#'0}", 4, "#4"},
    Case{"{0:\\#0 pts}", 4, "#4 pts"},
    Case{"{0:0.00}", 1.005, "1.01"},  // custom formats start from 15 significant digits
    Case{"{0:F2}", 1.005, "1.00"},    // standard ones from the exact value
    Case{"{0:0}", 0.5, "1"},  // custom formats round half away from zero
    Case{"{0:0.0}", 0.15f, "0.2"}));

TEST(CompositeFormat, ItemsEscapesAndAlignment) {
  struct Row {
    const char* format;
    const char* expected;
  };
  const std::vector<FormatArg> args{"x", 2, 3.5, "中文"};
  // A positive width pads on the left, a negative one on the right. Width counts characters, not
  // bytes: the two Chinese characters take six bytes in UTF-8 yet get two spaces in a field of 4.
  // In "{{{0}}}" the outer pairs are escapes and the item lies between them.
  for (const Row& r : std::vector<Row>{
           {"plain text", "plain text"},
           {"a {0} b {1}", "a x b 2"},
           {"{1}{0}{1}", "2x2"},
           {"[{1,5}]", "[    2]"},
           {"[{1,-5}]", "[2    ]"},
           {"[{0,0}]", "[x]"},
           {"[{2,8:F2}]", "[    3.50]"},
           {"[{2,-8:F2}]", "[3.50    ]"},
           {"[{0,2}]", "[ x]"},
           {"[{3,4}]", "[  中文]"},
           {"[{0 , 3}]", "[  x]"},
           {"{{{0}}}", "{x}"},
           {"{{}}", "{}"},
           {"{{0}}", "{0}"},
           {"", ""},
       }) {
    EXPECT_EQ(CompositeFormat::Format(r.format, std::span<const FormatArg>(args)), r.expected) << r.format;
  }
}

TEST(CompositeFormat, MalformedTextsThrow) {
  // Two arguments are passed, 1.5 and 7, so {2} is the first index past the end. D and X fail
  // because 1.5 is not an integer. The last entries are a precision, an unknown letter, an index
  // and a width that must be refused, not clamped.
  for (const char* f : {"{", "}", "a } b", "{0", "{a}", "{ 0}", "{-1}", "{2}", "{0,}", "{0,x}", "{0:{}",
                        "{0:D}", "{0:X}", "{0:Q}", "{1:F100}", "{1:Z2}", "{99999999}", "{0,9999999}"}) {
    EXPECT_THROW(CompositeFormat::Format(f, 1.5, 7), FormatError) << f;
  }
}

TEST(CompositeFormat, TextsAndBoolsIgnoreFormatStrings) {
  EXPECT_EQ(CompositeFormat::Format("{0:F2}|{1:X}|{2:0.0}", "abc", true, FormatArg()), "abc|True|");
}

TEST(CompositeFormat, NoArgumentsStillUnescapes) {
  EXPECT_EQ(CompositeFormat::Format("{{x}}"), "{x}");
  // With no arguments the text is still parsed, so an item has nothing to refer to and throws.
  EXPECT_THROW(CompositeFormat::Format("{0}"), FormatError);
}

TEST(CompositeFormat, EnumsPrintTheirNumber) {
  // The underlying type is given explicitly so that a narrow enum is covered too.
  enum class Color : int16_t { Red = 3 };
  EXPECT_EQ(CompositeFormat::Format("{0}", Color::Red), "3");
}

}  // namespace
