// Strict text-to-number parsing, value texts and the general conversion of Lua values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/ValueText.h"
#include "platform/engine/Vector3.h"
#include "platform/lua/State.h"

namespace Halvorn {
namespace {

// Blanks around the number, a sign and leading zeros are accepted; anything else makes the text
// malformed.
TEST(ValueTextTest, IntegersParseStrictlyWithBlanksAround) {
  struct Case {
    const char* text;
    int64_t value;
  } ok[] = {{"12", 12}, {" 12 ", 12}, {"\t-7\r\n", -7}, {"+3", 3}, {"007", 7}, {"-0", 0},
            {"-9223372036854775808", std::numeric_limits<int64_t>::min()}};
  for (const Case& c : ok) EXPECT_EQ(ValueText::ParseInteger<int64_t>(c.text), c.value) << c.text;
  // The no-break space literal is split in two because the 5 would otherwise be read as part of
  // the hex escape. That space is refused here although Trim removes it, and so is a digit from
  // outside ASCII.
  for (const char* bad : {"", " ", "1.5", "1e3", "12a", "- 1", "+", "0x10", "1 2", "\xC2\xA0" "5", "١"})
    EXPECT_THROW(ValueText::ParseInteger<int32_t>(bad), FormatException) << bad;
}

// A well-formed number that does not fit raises OverflowException, not FormatException, so callers
// can tell the two apart. The limits themselves still parse: 2147483647 passes and 2147483648 does
// not.
TEST(ValueTextTest, IntegersOverflowTheirType) {
  EXPECT_EQ(ValueText::ParseInteger<int32_t>("2147483647"), 2147483647);
  EXPECT_EQ(ValueText::ParseInteger<int32_t>("-2147483648"), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(ValueText::ParseInteger<uint8_t>("255"), 255);
  for (const char* big : {"2147483648", "-2147483649", "99999999999999999999999"})
    EXPECT_THROW(ValueText::ParseInteger<int32_t>(big), OverflowException) << big;
  EXPECT_THROW(ValueText::ParseInteger<uint8_t>("256"), OverflowException);
  // A minus sign is valid syntax even for an unsigned type, so -1 is out of range and not
  // malformed.
  EXPECT_THROW(ValueText::ParseInteger<uint8_t>("-1"), OverflowException);
  EXPECT_THROW(ValueText::ParseInteger<int64_t>("9223372036854775808"), OverflowException);
}

// A comma after a digit is skipped as a group separator, so "1,234.5" is 1234.5, but a text may
// not begin with one. Digits may be absent on one side of the point, though not on both.
TEST(ValueTextTest, FloatsParseInTheInvariantCulture) {
  struct Case {
    const char* text;
    double value;
  } ok[] = {{"1.5", 1.5},   {" -2.25 ", -2.25}, {"1,234.5", 1234.5}, {".5", 0.5},
            {"5.", 5.0},    {"1e3", 1000.0},    {"-1.5E-2", -0.015}, {"+0", 0.0}};
  for (const Case& c : ok) EXPECT_DOUBLE_EQ(ValueText::ParseDouble(c.text), c.value) << c.text;
  EXPECT_TRUE(std::isinf(ValueText::ParseSingle("Infinity")));
  EXPECT_LT(ValueText::ParseSingle("-infinity"), 0.f);
  EXPECT_TRUE(std::isnan(ValueText::ParseDouble("NaN")));
  // Only the full word for infinity is known, so "inf" is refused, as are hex floats and a type
  // suffix.
  for (const char* bad : {"", ".", ",5", "1.5.2", "e5", "1e", "1.5f", "0x1p3", "inf", "1;5"})
    EXPECT_THROW(ValueText::ParseDouble(bad), FormatException) << bad;
  // The largest float is about 3.4e38, so this finite text is an overflow, whereas the word
  // "Infinity" is accepted.
  EXPECT_THROW(ValueText::ParseSingle("1e39"), OverflowException);
  EXPECT_EQ(ValueText::ParseSingle("1e-50"), 0.f) << "underflow is zero, not an error";
  EXPECT_EQ(ValueText::ParseSingle("0.1"), 0.1f) << "read straight to single precision";
}

TEST(ValueTextTest, TrimRemovesUnicodeWhiteSpace) {
  EXPECT_EQ(ValueText::Trim("  a b \t"), "a b");
  EXPECT_EQ(ValueText::Trim("\xE3\x80\x80x\xC2\xA0\xE2\x80\x83"), "x");  // ideographic, no-break, em spaces
  // Trimming has to look at whole UTF-8 characters, as cutting single bytes could damage text like
  // this.
  EXPECT_EQ(ValueText::Trim("\xE4\xB8\xAD"), "\xE4\xB8\xAD") << "a Chinese character is not white space";
  EXPECT_EQ(ValueText::Trim(" \t "), "");
}

TEST(ValueTextTest, TextsOfValues) {
  EXPECT_EQ(ValueText::Of(true), "True");
  EXPECT_EQ(ValueText::Of(-12), "-12");
  EXPECT_EQ(ValueText::Of(0.1), "0.1");
  EXPECT_EQ(ValueText::Of(5.0), "5");
  EXPECT_EQ(ValueText::Of(std::string("x")), "x");
  EXPECT_EQ(ValueText::Of(Engine::Vector3(1, 2, 3)), "(1.00, 2.00, 3.00)");
  // A nil on its own gives empty text, but inside a list it is written as nil so that its place
  // stays visible.
  EXPECT_EQ(ValueText::Of(Lua::Value()), "");
  EXPECT_EQ(ValueText::Of(std::vector<Lua::Value>{Lua::Value("a"), Lua::Value(5), Lua::Value()}), "[a, 5, nil]");
}

TEST(ValueTextTest, LuaValuesConvertLikeThePlatform) {
  // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
  EXPECT_EQ(ValueText::ToInt32(Lua::Value(2.5)), 2);
  EXPECT_EQ(ValueText::ToInt32(Lua::Value(3.5)), 4);
  EXPECT_EQ(ValueText::ToInt32(Lua::Value(-2.5)), -2);
  // The range is checked after rounding. 2147483647.4 rounds down to the largest int32, while
  // 2147483647.5 rounds up to 2147483648 and overflows.
  EXPECT_EQ(ValueText::ToInt32(Lua::Value(2147483647.4)), 2147483647);
  EXPECT_THROW(ValueText::ToInt32(Lua::Value(2147483647.5)), OverflowException);
  EXPECT_THROW(ValueText::ToInt32(Lua::Value(std::nan(""))), OverflowException);
  EXPECT_THROW(ValueText::ToInt32(Lua::Value(int64_t{1} << 40)), OverflowException);
  EXPECT_EQ(ValueText::ToInt64(Lua::Value(int64_t{1} << 40)), int64_t{1} << 40);
  // The int64 limit is about 9.22e18, so this value lies just above it.
  EXPECT_THROW(ValueText::ToInt64(Lua::Value(9.3e18)), OverflowException);
  EXPECT_EQ(ValueText::ToBoolean(Lua::Value(" true ")), true);
  EXPECT_THROW(ValueText::ToBoolean(Lua::Value("yes")), FormatException);
  // Finite as a double but beyond the range of a float, which is reported instead of becoming
  // infinity.
  EXPECT_THROW(ValueText::ToSingle(Lua::Value(1e300)), OverflowException);
  EXPECT_EQ(ValueText::ChangeType<uint16_t>(Lua::Value("65535")), 65535);
  EXPECT_THROW(ValueText::ChangeType<uint16_t>(Lua::Value(70000)), OverflowException);
  EXPECT_EQ(ValueText::ChangeType<std::string>(Lua::Value(1.5)), "1.5");
  EXPECT_EQ(ValueText::ChangeType<double>(Lua::Value(true)), 1.0);
  // The state is declared before the table taken from it, so it is destroyed after it.
  Lua::State lua;
  // Having a __tostring gives the table a text but does not make it convertible: the numeric and
  // boolean conversions fail with InvalidCastException, not FormatException.
  const Lua::Value table = lua.DoString("return setmetatable({}, { __tostring = function() return 'T!' end })")[0];
  EXPECT_THROW(ValueText::ToInt32(table), InvalidCastException);
  EXPECT_THROW(ValueText::ToSingle(table), InvalidCastException);
  EXPECT_THROW(ValueText::ToBoolean(table), InvalidCastException);
  EXPECT_EQ(ValueText::Of(table), "T!") << "Lua's own tostring";
}

}  // namespace
}  // namespace Halvorn
