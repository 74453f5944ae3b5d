// Util's conversions of Lua values, random numbers, and GBK lengths and cuts.
#include <gtest/gtest.h>

#include <set>

#include "core/Util.h"
#include "core/ValueText.h"
#include "platform/lua/Value.h"

namespace Halvorn {
namespace {

using Lua::Value;

// Tables of inputs and expected results fix how Util turns Lua values into numbers, draws random
// values, cuts uids and measures text in GBK bytes. The conversion tests list accepted values
// first, then refused ones, told apart by exception: FormatException for unreadable text,
// OverflowException for a value outside the target type. The tests share only the string kMixed,
// so their order does not matter.
TEST(UtilConvertTest, IntAndLongRoundHalfToEven) {
  struct Case {
    Value in;
    int64_t out;
  } cases[] = {{Value(), 0},        {Value(2.5), 2},   {Value(3.5), 4},       {Value(-0.5), 0},
               {Value(-1.5), -2},   {Value(1.49), 1},  {Value(true), 1},      {Value(false), 0},
               {Value(" 12 "), 12}, {Value("-7"), -7}, {Value(int64_t{9}), 9}};
  for (const Case& c : cases) {
    EXPECT_EQ(Util::Int(c.in), c.out) << ValueText::Of(c.in);
    EXPECT_EQ(Util::Long(c.in), c.out) << ValueText::Of(c.in);
  }
  // Text must already spell a whole number: "1.5" is refused although the number 1.49 is rounded,
  // and empty text is refused although nil gives 0.
  EXPECT_THROW(Util::Int(Value("1.5")), FormatException);
  EXPECT_THROW(Util::Int(Value("")), FormatException);
  EXPECT_THROW(Util::Int(Value(3e9)), OverflowException);
  EXPECT_EQ(Util::Long(Value(3e9)), 3000000000);
  // This is 2^63, one more than the largest int64_t.
  EXPECT_THROW(Util::Long(Value("9223372036854775808")), OverflowException);
}

// 1.125 and 1.375 are exact in binary, so they are true ties and go to the even digits 1.12 and
// 1.38. The double nearest to -2.675 lies slightly closer to zero than the tie, hence -2.67 and
// not -2.68.
TEST(UtilConvertTest, FloatRoundsToTwoDecimalsHalfToEven) {
  struct Case {
    Value in;
    float out;
  } cases[] = {{Value(), 0.f},        {Value(1.125), 1.12f}, {Value(1.375), 1.38f}, {Value("0.125"), 0.12f},
               {Value(-2.675), -2.67f}, {Value(3.14159), 3.14f}, {Value(true), 1.f},    {Value(int64_t{7}), 7.f},
               {Value("1,000.004"), 1000.f}};
  for (const Case& c : cases) EXPECT_EQ(Util::Float(c.in), c.out) << ValueText::Of(c.in);
  EXPECT_THROW(Util::Float(Value("abc")), FormatException);
  // 1e40 fits a double but exceeds the float maximum of about 3.4e38.
  EXPECT_THROW(Util::Float(Value("1e40")), OverflowException);
}

TEST(UtilConvertTest, RandomIntegersExcludeTheUpperBound) {
  EXPECT_EQ(Util::Random(3, 3), 3);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    EXPECT_EQ(Util::Random(0, 1), 0);
    seen.insert(Util::Random(-2, 3));
  }
  EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2})) << "every value of the range, never the upper bound";
  EXPECT_THROW(Util::Random(2, 1), std::invalid_argument);
}

TEST(UtilConvertTest, RandomFloatsStayWithinBothEnds) {
  float lo = 10.f, hi = -10.f;
  for (int i = 0; i < 2000; ++i) {
    const float f = Util::Random(1.f, 2.f);
    lo = std::min(lo, f);
    hi = std::max(hi, f);
    const float back = Util::Random(5.f, 4.f);  // either order
    EXPECT_GE(back, 4.f);
    EXPECT_LE(back, 5.f);
  }
  EXPECT_GE(lo, 1.f);
  EXPECT_LE(hi, 2.f);
  // With an even spread, 2000 draws all missing the lowest or highest tenth has a chance near
  // 0.9^2000, so these two checks do not fail by luck.
  EXPECT_LT(lo, 1.1f);
  EXPECT_GT(hi, 1.9f);
  EXPECT_EQ(Util::Random(2.5f, 2.5f), 2.5f);
}

TEST(UtilConvertTest, UidKeepsWhatFollowsTheLastUnderscore) {
  EXPECT_EQ(Util::Uid("a_b_c"), "c");
  EXPECT_EQ(Util::Uid("abc"), "abc");
  EXPECT_EQ(Util::Uid("abc_"), "");
  EXPECT_EQ(Util::Uid("_x"), "x");
}

// "中文a": two Chinese characters and one Latin letter.
const char* kMixed = "\xE4\xB8\xAD\xE6\x96\x87" "a";

// The input is UTF-8 with three bytes per Chinese character, but the count is in GBK bytes: 2 + 2
// + 1 = 5 for kMixed.
TEST(UtilConvertTest, GbkLengthCountsTwoPerChineseCharacter) {
  EXPECT_EQ(Util::GetGBLength(kMixed), 5);
  EXPECT_EQ(Util::GetGBLength(""), 0);
  EXPECT_EQ(Util::GetGBLength("hello"), 5);
  EXPECT_EQ(Util::GetGBLength("\xE4\xBD\xA0\xE5\xA5\xBD\xEF\xBC\x81"), 6) << "你好！ (full-width mark)";
}

TEST(UtilConvertTest, GbkCutKeepsWholeCharacters) {
  struct Case {
    const char* in;
    int limit;
    const char* out;
  } cases[] = {
      {kMixed, 5, kMixed},                                  // fits: unchanged
      {kMixed, 50, kMixed},
      {kMixed, 4, "\xE4\xB8\xAD\xE6\x96\x87"},              // 中文
      {kMixed, 3, "\xE4\xB8\xAD"},                          // 中 and half of 文: the half is dropped
      {kMixed, 2, "\xE4\xB8\xAD"},
      {kMixed, 1, ""},
      {kMixed, 0, ""},
      {"a\xE4\xB8\xAD" "b", 2, "a"},
      {"abcdef", 3, "abc"},
  };
  for (const Case& c : cases) EXPECT_EQ(Util::GetStringByLimit(c.in, c.limit), c.out) << c.limit;
  EXPECT_THROW(Util::GetStringByLimit(kMixed, -1), std::invalid_argument);
  const char* emoji = "\xF0\x9F\x98\x80" "ab";  // GBK has no emoji
  EXPECT_EQ(Util::GetStringByLimit(emoji, 10), emoji) << "a text that fits comes back as it was";
}

}  // namespace
}  // namespace Halvorn
