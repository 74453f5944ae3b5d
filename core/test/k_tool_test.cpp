// KTool: numbers and bits, range texts, humanised texts, time, placeholder formatting, case and
// path texts, MD5 texts, formations and plane geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "core/KTool.h"
#include "core/Util.h"
#include "core/test/util_test_dir.h"
#include "platform/engine/EngineLog.h"

namespace Halvorn {
namespace {

using Engine::Vector2;
using Engine::Vector3;

// Compares KTool's number, text, time, hash and geometry helpers with fixed expected values,
// mostly from tables of inputs that include the edge cases. Random helpers are checked by their
// bounds or by a count over many rounds. Time tests set Util::Clock to a fixed moment, and the
// fixture removes it afterwards. Helpers that report problems are also checked through the
// captured log, and some tests require that log to stay empty.
class KToolTest : public ::testing::Test {
 protected:
  void TearDown() override { Util::Clock = nullptr; }
  Engine::LogCapture log;
};

TEST_F(KToolTest, NumbersAndBits) {
  // Negative input and 0 give 0, and an exact power is returned as it is. Above 2^30 the next
  // power does not fit an int, so INT32_MAX is the cap.
  const std::pair<int, int> powers[] = {{-4, 0},      {0, 0},         {1, 1},          {2, 2},        {3, 4},
                                        {5, 8},       {8, 8},         {9, 16},         {1000, 1024},  {1024, 1024},
                                        {1025, 2048}, {8192, 8192},   {1 << 30, 1 << 30}, {INT32_MAX, INT32_MAX}};
  for (auto [in, out] : powers) EXPECT_EQ(KTool::GetNearestPower2(in), out) << in;
  for (int yes : {1, 2, 4, 1024, 1 << 30}) EXPECT_TRUE(KTool::CheckPow2(yes)) << yes;
  // INT32_MIN has a single bit set and 0 has none, so a plain one-bit test would let both through.
  for (int no : {0, 3, 6, -2, INT32_MIN, (1 << 30) + 1}) EXPECT_FALSE(KTool::CheckPow2(no)) << no;
  const std::tuple<int, int, int> gcds[] = {{0, 5, 5}, {5, 0, 5}, {12, 18, 6}, {18, 12, 6}, {7, 7, 7}, {-3, 9, 9}, {17, 5, 1}};
  for (auto [a, b, g] : gcds) EXPECT_EQ(KTool::GetGCD(a, b), g) << a << "," << b;
  // Despite the name there is no weight: the result is the midpoint, (5 + 3) / 2 = 4, in either
  // order.
  EXPECT_EQ(KTool::IntLerp(5, 3), 4);
  EXPECT_EQ(KTool::IntLerp(3, 5), 4);
  EXPECT_EQ(KTool::IntLerp(4, 4), 4);
  // The first argument is the low word: 1 + 2 * 65536 = 65538.
  EXPECT_EQ(KTool::MakeDword(1, 2), 65538u);
  EXPECT_EQ(KTool::LoWord(0x12345678u), 0x5678);
  EXPECT_EQ(KTool::HiWord(0x12345678u), 0x1234);
  // The order is reversed here, with the first argument in the high half: 1 * 2^32 + 2 =
  // 4294967298.
  EXPECT_EQ(KTool::MakeLong(1, 2), 4294967298ull);
  EXPECT_EQ(KTool::HiInt(KTool::MakeLong(7, 9)), 7u);
  EXPECT_EQ(KTool::LowInt(KTool::MakeLong(7, 9)), 9u);
  // Adding 360 to -1e-6 rounds to exactly 360 in a float, which lies outside the range and has to
  // become 0.
  const std::pair<float, float> angles[] = {{-30, 330}, {720, 0}, {370, 10}, {-720, 0}, {359.5f, 359.5f}, {-1e-6f, 0}};
  for (auto [in, out] : angles) {
    EXPECT_FLOAT_EQ(KTool::GetNormalizedAngle(in), out) << in;
    // A remainder of -720 can come out as -0, which compares equal to 0, so the sign is checked
    // separately.
    EXPECT_FALSE(std::signbit(KTool::GetNormalizedAngle(in))) << in;
  }
}

TEST_F(KToolTest, ProbabilitiesAtTheirEnds) {
  for (int i = 0; i < 500; ++i) {
    EXPECT_TRUE(KTool::Probability(100.f));
    EXPECT_FALSE(KTool::Probability(-1.f));
    // The byte argument picks the whole-percent overload, whose ends at 0 and 100 must be just as
    // firm.
    EXPECT_TRUE(KTool::Probability(uint8_t{100}));
    EXPECT_FALSE(KTool::Probability(uint8_t{0}));
  }
  int hits = 0;
  for (int i = 0; i < 4000; ++i) hits += KTool::Probability(uint8_t{50});
  // About 2000 hits are expected with a standard deviation near 32, so the limits lie more than 12
  // deviations away.
  EXPECT_GT(hits, 1600);
  EXPECT_LT(hits, 2400);
}

TEST_F(KToolTest, IsNumberTakesDigitsOnly) {
  // Empty text is the one input here that is expected to be logged as well as refused.
  EXPECT_FALSE(KTool::IsNumber(""));
  EXPECT_TRUE(log.Contains("传入的值为空！请检查"));
  EXPECT_TRUE(KTool::IsNumber("0123"));
  EXPECT_TRUE(KTool::IsNumber("\xD9\xA1\xD9\xA2")) << "digits of any script, as the platform's \\d";
  // The last entry is a full-width letter A: being outside ASCII does not make a character a
  // digit.
  for (const char* no : {"12a", " 1", "-1", "1.5", "\xEF\xBC\xA1"}) EXPECT_FALSE(KTool::IsNumber(no)) << no;
}

TEST_F(KToolTest, HumanisedNumbersAndDurations) {
  // A unit starts just above its threshold, so 10000 stays plain and 10001 becomes 1万. The
  // quotient is cut, not rounded: 999999 / 10000 gives 99.
  const std::pair<int, const char*> numbers[] = {
      {10000, "10000"},       {10001, "1万"},       {999999, "99万"},        {1000001, "1百万"},
      {10000001, "1千万"},    {25000000, "2千万"},  {100000000, "100000000"}, {100000001, "1亿"},
      {2147483647, "21亿"},   {-5, "-5"},           {0, "0"},               {1000000, "1000000"},
      {10000000, "10000000"}, {99999999, "9千万"}};
  for (auto [n, text] : numbers) EXPECT_EQ(KTool::HumanizeNumber(n), text) << n;
  // Parts that are zero are left out, so 86400 is only a day and 0 is empty text. Negative input
  // keeps its sign in each part: -61 is -1 minute and -1 second.
  const std::pair<int, const char*> spans[] = {{0, ""},           {3725, "1小时2分钟5秒"}, {86400, "1天"},
                                               {90061, "1天1小时1分钟1秒"}, {59, "59秒"}, {-61, "-1分钟-1秒"}};
  for (auto [s, text] : spans) EXPECT_EQ(KTool::HumanizeTimeString(s), text) << s;
  EXPECT_EQ(KTool::NumberFormatTo3(1234567, ","), "1,234,567");
  EXPECT_EQ(KTool::NumberFormatTo3(-1234, ","), "-1,234");
  EXPECT_EQ(KTool::NumberFormatTo3(999, ","), "999");
  // Zero comes out as empty text, not as "0".
  EXPECT_EQ(KTool::NumberFormatTo3(0, ","), "");
}

TEST_F(KToolTest, WaveTextsAndRanges) {
  EXPECT_EQ(KTool::GetWaveRandomNumber(""), 0.f);
  EXPECT_EQ(KTool::GetWaveRandomNumber("5"), 5.f);
  EXPECT_EQ(KTool::GetWaveRandomNumber("1.5"), 1.5f);
  EXPECT_EQ(KTool::GetWaveRandomNumber("3~3"), 3.f);
  for (int i = 0; i < 200; ++i) {
    // The text reads as the range from 0 to 5, not as minus five.
    const float minus = KTool::GetWaveRandomNumber("-5");  // the minus is a separator
    EXPECT_GE(minus, 0.f);
    EXPECT_LE(minus, 5.f);
    // Only the first two numbers bound the range; the 9 plays no part.
    const float range = KTool::GetWaveRandomNumber("2~4~9");
    EXPECT_GE(range, 2.f);
    EXPECT_LE(range, 4.f);
  }
  // Halves go to the even neighbour: 2.5 gives 2 while 3.5 gives 4.
  EXPECT_EQ(KTool::GetWaveRandomNumberInt("2.5"), 2);
  EXPECT_EQ(KTool::GetWaveRandomNumberInt("3.5"), 4);
  EXPECT_THROW(KTool::GetWaveRandomNumber("a~b"), FormatException);

  // Empty parts are dropped before the bounds are assigned. "-5" therefore has 5 as its first
  // bound, whereas GetWaveRandomNumber reads a range starting at 0. "1~~4" still gives 1 and 4,
  // and a bound that is absent stays 0.
  const struct {
    const char* text;
    float from, to;
  } ranges[] = {{"7", 7, 0}, {"3~7", 3, 7}, {" 2 - 9 ", 2, 9}, {"-5", 5, 0}, {"", 0, 0}, {"1~~4", 1, 4}};
  for (const auto& r : ranges) {
    const KTool::FromToNumber n = KTool::ParseMinMaxNumber(r.text);
    EXPECT_EQ(n.From, r.from) << r.text;
    EXPECT_EQ(n.To, r.to) << r.text;
  }
  EXPECT_THROW(KTool::ParseMinMaxNumber("x~1"), FormatException);

  // Both ends belong to the range.
  EXPECT_TRUE(KTool::IsBetweenWave("3~7", 3));
  EXPECT_TRUE(KTool::IsBetweenWave("3~7", 7));
  EXPECT_FALSE(KTool::IsBetweenWave("3~7", 8));
  EXPECT_FALSE(KTool::IsBetweenWave("3~7", 2));
  // A single number matches only itself.
  EXPECT_TRUE(KTool::IsBetweenWave("5", 5));
  EXPECT_FALSE(KTool::IsBetweenWave("", 0));
  // Bounds are read as whole numbers here, so 3.5 is an error and is not rounded.
  EXPECT_THROW(KTool::IsBetweenWave("3.5~7", 4), FormatException);

  EXPECT_TRUE(KTool::IsContains("1,2,3", "2", ','));
  EXPECT_FALSE(KTool::IsContains("1,2,3", "4", ','));
  // Whole parts are compared, so the 1 inside "12" does not count.
  EXPECT_FALSE(KTool::IsContains("12,3", "1", ','));
  EXPECT_TRUE(KTool::IsContains("a||b", "", '|')) << "parts are compared as they are";
  // Empty text has no parts at all, not one empty part.
  EXPECT_FALSE(KTool::IsContains("", "", ','));
}

TEST_F(KToolTest, UtcTime) {
  // 2024-02-29 13:45:30.250 UTC
  const auto at = std::chrono::system_clock::time_point(std::chrono::milliseconds(1709214330250));
  // The lambda holds its own copy of the moment, so the clock does not depend on this test's local
  // variable.
  Util::Clock = [at] { return at; };
  EXPECT_EQ(KTool::GetUtcDay(), 19782);
  EXPECT_DOUBLE_EQ(KTool::GetUtcMilliseconds(), 1709214330250.0);
  EXPECT_DOUBLE_EQ(KTool::GetUtcSeconds(), 1709214330.25);
  // From this origin to the fixed clock it is 2 days, 2 hours, 5 minutes and 30.25 seconds.
  const DateTime origin(2024, 2, 27, 11, 40, 0);
  EXPECT_EQ(KTool::GetDeltaDay(origin), 2);
  // This is the hours part of that span; the total would be 50.
  EXPECT_EQ(KTool::GetDeltaHours(origin), 2);
  EXPECT_EQ(KTool::GetDeltaMinutes(origin), 5) << "the minutes part of 2 days 2 h 5 min 30 s";
  // The offset is in hours, so 13:45 UTC plus 8 reads 21:45.
  const DateTime byMs = KTool::GetDateTimeByUtcMilliseconds(1709214330250, 8);
  EXPECT_EQ(byMs.ToString(), "02/29/2024 21:45:30");
  EXPECT_EQ(byMs.Millisecond(), 250);
  const DateTime bySeconds = KTool::GetDateTimeByUtcSeconds(1709214330.2504, -2);
  EXPECT_EQ(bySeconds.ToString(), "02/29/2024 11:45:30");
  EXPECT_EQ(bySeconds.Millisecond(), 250) << "seconds are taken to the millisecond";
  EXPECT_DOUBLE_EQ(KTool::GetUtcSeconds(DateTime(1970, 1, 2)), 86400.0);
  EXPECT_DOUBLE_EQ(KTool::GetUtcMilliseconds(KTool::GetDateTimeByUtcSeconds(-1.5, 0)), -1500.0);
  // One and a half seconds before the epoch is 23:59:58.5, and the text drops the fraction.
  EXPECT_EQ(KTool::GetDateTimeByUtcSeconds(-1.5, 0).ToString(), "12/31/1969 23:59:58");
  // 2023 is no leap year, so the day is refused and not moved to 1 March.
  EXPECT_THROW(DateTime(2023, 2, 29), std::out_of_range);
}

TEST_F(KToolTest, FormatArgsReplacesPlaceholdersOfTheSource) {
  using V = std::vector<Lua::Value>;
  // Placeholders are collected from the source first and then replaced one after another in the
  // whole text. "{0}-{1}" becomes "{1}-{1}" and then "B-B". "{1}-{0}" becomes "B-{0}" and then
  // "B-{1}", where nothing is left to replace.
  const struct {
    const char* source;
    std::optional<V> args;
    const char* out;
  } cases[] = {
      {"{0} and {1}", V{Lua::Value("a"), Lua::Value(2)}, "a and 2"},
      {"{0} {5}", V{Lua::Value("x")}, "x {5}"},
      {"{0}{0}!", V{Lua::Value(1.5)}, "1.51.5!"},
      {"{0}-{1}", V{Lua::Value("{1}"), Lua::Value("B")}, "B-B"},  // a later placeholder inside an argument
      {"{1}-{0}", V{Lua::Value("{1}"), Lua::Value("B")}, "B-{1}"},  // replacements are not scanned again
      {"{ 0}{x}{}", V{Lua::Value("a")}, "{ 0}{x}{}"},
      {"{0}", std::nullopt, "{0}"},
      {"{0}", V{}, "{0}"},
      {"{0} {1}", V{Lua::Value(true), Lua::Value(false)}, "True False"},
  };
  for (const auto& c : cases) EXPECT_EQ(KTool::FormatArgs(c.source, c.args), c.out) << c.source;
  EXPECT_EQ(KTool::Format("{0}", V{Lua::Value("f")}), "f");
  // An index past the end of the list, such as {5} with one argument, is left in place without a
  // log entry.
  EXPECT_TRUE(log.Entries().empty());
}

TEST_F(KToolTest, FormatArgsLogsPlaceholdersItCannotFill) {
  using V = std::vector<Lua::Value>;
  // The list does have an index 0, but it holds nil. The placeholder stays, the miss is logged and
  // the next one is still filled.
  EXPECT_EQ(KTool::FormatArgs("{0}|{1}", V{Lua::Value(), Lua::Value("b")}), "{0}|b");
  EXPECT_TRUE(log.Contains("not find argument index: \"0\" in array: [nil, b]"));
  // This index does not fit an int. It must be logged and left alone without keeping {0} from
  // being replaced.
  EXPECT_EQ(KTool::FormatArgs("{99999999999}:{0}", V{Lua::Value("a")}), "{99999999999}:a");
  EXPECT_TRUE(log.Contains("not find argument index: \"99999999999\" in array: [a]"));
}

TEST_F(KToolTest, MatchGivesTheGroupsOfTheFirstMatch) {
  using Slots = std::vector<std::optional<std::string>>;
  EXPECT_EQ(KTool::Match("abc", "b"), std::nullopt) << "no group";
  EXPECT_EQ(KTool::Match("key=val; k2=v2", "(\\w+)=(\\w+)"), (Slots{"key", "val"}));
  // The pattern has three groups and so gives three slots. The second group matches empty text,
  // which ends the filling.
  EXPECT_EQ(KTool::Match("a-", "(a)-(b?)(.*)"), (Slots{"a", std::nullopt, std::nullopt})) << "stops at an empty group";
  // A failed match still gives one absent slot per group, so it differs from a pattern without
  // groups.
  EXPECT_EQ(KTool::Match("zzz", "(a)(b)"), (Slots{std::nullopt, std::nullopt})) << "no match";
  EXPECT_EQ(KTool::Match("价格：١٢元", "(\\d+)"), (Slots{"١٢"}));
  EXPECT_THROW(KTool::Match("x", "(unclosed"), std::invalid_argument);
  // The nested repeats can divide forty letters in exponentially many ways before the "!" rules
  // them all out. The call has to give up with an error and not hang.
  EXPECT_THROW(KTool::Match(std::string(40, 'a') + "!", "(a+)+$"), std::runtime_error) << "the match limit";
}

TEST_F(KToolTest, CaseAndPathTexts) {
  // Only the first letter of the whole text is raised, not that of each word; the rest is lowered.
  EXPECT_EQ(KTool::ToTitleCase("hELLO wORLD"), "Hello world");
  EXPECT_EQ(KTool::ToTitleCase("ñANDÚ"), "Ñandú");
  EXPECT_EQ(KTool::ToTitleCase(""), "");
  // At most one underscore is put in. "ABC" is split between A and B, with both lowered, and C
  // stays as it is. In "myHTTPServer" the split falls between y and H, and the rest is untouched.
  const std::pair<const char*, const char*> snake[] = {
      {"HelloWorld", "hello_world"}, {"ABC", "a_bC"}, {"myHTTPServer", "my_hTTPServer"}, {"x", "x"}, {"", ""},
      {"ÉtéOk", "étéOk"}};  // only ASCII letters pair up
  for (auto [in, out] : snake) EXPECT_EQ(KTool::ToSentenceCase(in), out) << in;
  // Backslashes become slashes first, then each pair of slashes shrinks to one in a single pass.
  // Three slashes are a pair and one more, so two remain.
  const std::pair<const char*, const char*> urls[] = {
      {"a\\b//c///d", "a/b/c//d"}, {" x//y ", "x/y"}, {"\\\\\\", "//"}, {"ui/main.png", "ui/main.png"}, {"", ""}};
  for (auto [in, out] : urls) EXPECT_EQ(KTool::FormatToAssetUrl(in), out) << in;
}

TEST_F(KToolTest, Md5TextsUpperCaseBesideUtilsLowerCase) {
  EXPECT_EQ(Util::md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
  std::istringstream stream("abc");
  EXPECT_EQ(KTool::MD5_Stream(stream), "900150983CD24FB0D6963F7D28E17F72");
  const std::string dir = TestSupport::FreshDir();
  TestSupport::WriteRaw(dir + "/f.txt", "abc");
  EXPECT_EQ(KTool::MD5_File(dir + "/f.txt"), "900150983CD24FB0D6963F7D28E17F72");
  // A file that cannot be read gives no value and a log entry, so it cannot be confused with the
  // hash of an empty file.
  EXPECT_EQ(KTool::MD5_File(dir + "/missing.txt"), std::nullopt);
  EXPECT_TRUE(log.Contains("KTool.MD5_File: md5file() fail"));
  // Of the UTF-16 little-endian bytes.
  EXPECT_EQ(KTool::MD5_bytes("abc"), std::string("\xCE\x14\x73\xCF\x80\xC6\xB3\xFD\xA8\xE3\xDF\xC0\x06\xAD\xC3\x15", 16));
  // The text has the middle 8 of the 16 bytes above: the first four and the last four are dropped.
  EXPECT_EQ(KTool::MD5_16bit("abc"), "80C6B3FDA8E3DFC0");
  EXPECT_EQ(KTool::MD5_16bit("中文"), "2F94355EF015E526");
  EXPECT_EQ(KTool::MD5_16bit(""), "8F00B204E9800998");
}

void ExpectPoints(const std::vector<Vector3>& got, const std::vector<Vector3>& want) {
  // The loop takes its length from one list and indexes both, so unequal sizes have to stop here.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-4f) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-4f) << i;
    EXPECT_NEAR(got[i].z, want[i].z, 1e-4f) << i;
  }
}

// Angles run counter-clockwise from the x axis in the xy plane, and z is that of the centre.
Vector3 OnCircle(float degrees, float r, Vector3 centre = {}) {
  const float a = degrees * Engine::Mathf::Deg2Rad;
  return centre + Vector3(r * std::cos(a), r * std::sin(a), 0);
}

TEST_F(KToolTest, FanFormation) {
  const Vector3 anchor(1, 1, 0);
  // An odd count puts one point straight ahead, but third in the list, after the two on the
  // negative side. Callers that assign points by index depend on this order.
  ExpectPoints(KTool::GetSmartNpcPoints({1, 0, 0}, 5, anchor, 30, 2),
               {OnCircle(-30, 2, anchor), OnCircle(-60, 2, anchor), OnCircle(0, 2, anchor), OnCircle(30, 2, anchor),
                OnCircle(60, 2, anchor)});
  // An even count has no middle point: with a step of 20 the nearest two lie half a step off, at
  // -10 and 10.
  ExpectPoints(KTool::GetSmartNpcPoints({1, 0, 0}, 4, {}, 20, 1),
               {OnCircle(-30, 1), OnCircle(-10, 1), OnCircle(30, 1), OnCircle(10, 1)});
  ExpectPoints(KTool::GetSmartNpcPoints({0, 1, 0}, 1, {}, 45, 3), {{0, 3, 0}});
  EXPECT_TRUE(KTool::GetSmartNpcPoints({1, 0, 0}, 0, {}, 30, 2).empty());
  EXPECT_TRUE(KTool::GetSmartNpcPoints({1, 0, 0}, -3, {}, 30, 2).empty());
}

TEST_F(KToolTest, RowFormationKeepsItsOddOffsets) {
  const Vector3 start(5, 0, 0);
  // Across the direction (1, 0, 0): along y. Odd counts give -2d, -3d, 0, 2d, 3d.
  ExpectPoints(KTool::GetParallelPoints(start, {1, 0, 0}, 5, 1),
               {{5, -2, 0}, {5, -3, 0}, {5, 0, 0}, {5, 2, 0}, {5, 3, 0}});
  // An even count leaves the centre empty and uses offsets 3, 1, -3 and -1. The direction is along
  // y here, so the row runs along x.
  ExpectPoints(KTool::GetParallelPoints({}, {0, 2, 0}, 4, 1), {{3, 0, 0}, {1, 0, 0}, {-3, 0, 0}, {-1, 0, 0}});
  ExpectPoints(KTool::GetParallelPoints(start, {1, 0, 0}, 1, 1), {start});
  EXPECT_TRUE(KTool::GetParallelPoints(start, {1, 0, 0}, 0, 1).empty());
}

TEST_F(KToolTest, PlaneGeometry) {
  // The start value lies off both lines, so a result that was never written would show.
  Vector2 p(9, 9);
  EXPECT_TRUE(KTool::LineIntersectionPoint(p, {0, 0}, {2, 2}, {0, 2}, {2, 0}));
  EXPECT_EQ(p, Vector2(1, 1));
  EXPECT_TRUE(KTool::LineIntersectionPoint(p, {0, 0}, {1, 0}, {5, -1}, {5, 1}));
  EXPECT_EQ(p, Vector2(5, 0)) << "the lines, not the segments";
  EXPECT_FALSE(KTool::LineIntersectionPoint(p, {0, 0}, {1, 0}, {0, 1}, {1, 1}));
  // On failure the output is set to zero; it does not keep the (5, 0) of the call before.
  EXPECT_EQ(p, Vector2(0, 0));
  EXPECT_FALSE(KTool::LineIntersectionPoint(p, {1, 1}, {1, 1}, {0, 0}, {3, 4})) << "a degenerate line";

  // The angle is in degrees and goes into (4 cos, 2 sin), so 90 gives (0, 2).
  const Vector2 e = KTool::GetRelativePositionOfEllipse(4, 2, 90);
  EXPECT_NEAR(e.x, 0, 1e-5f);
  EXPECT_NEAR(e.y, 2, 1e-5f);
  EXPECT_NEAR(KTool::GetRelativePositionOfEllipse(4, 2, 180).x, -4, 1e-5f);

  // Angles are measured counter-clockwise from the first vector to the second and go past 180:
  // from (1, 0) to (0, -1) is 270, not 90. Length has no effect, except that a zero or nearly zero
  // vector gives 0.
  const struct {
    Vector2 from, to;
    float angle;
  } angles[] = {{{1, 0}, {0, 1}, 90},   {{1, 0}, {0, -1}, 270}, {{1, 0}, {-1, 0}, 180}, {{0, 1}, {1, 0}, 270},
                {{2, 2}, {3, 3}, 0},    {{0, 0}, {1, 0}, 0},    {{1e-6f, 0}, {0, 1}, 0}, {{1, 0}, {1, 1}, 45}};
  for (const auto& a : angles) EXPECT_NEAR(KTool::Angle(a.from, a.to), a.angle, 1e-3f) << a.from.ToString() << a.to.ToString();
}

}  // namespace
}  // namespace Halvorn
