// The Lua surface of KTool, its range record and dates.
#include <gtest/gtest.h>

#include "app/test/AppFixture.h"
#include "core/KTool.h"
#include "core/Util.h"
#include "luaenv/LuaModule.h"
#include "platform/lua/Error.h"

namespace Halvorn::AppTest {
namespace {

// Runs Lua snippets against the registered KTool table and checks what comes back, so the subject
// is the crossing between Lua and C++: nil arguments, tables, several results and errors. Each
// test passes its code to Run, which executes it in the LuaModule environment. The base fixture is
// set up before KTool is registered, and a test that replaces the clock relies on TearDown to
// remove it.
class KToolLuaTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    RegisterKToolLua();
  }
  void TearDown() override {
    // The clock is global state; left in place, a fixed time would carry over into later tests.
    Util::Clock = nullptr;
    AppFixture::TearDown();
  }
  // The vector follows the order of the Lua return list, so adding a result in the middle shifts
  // each index after it.
  std::vector<Lua::Value> Run(const std::string& code) { return LuaModule::Instance()._luaEnv->DoString(code); }
};

TEST_F(KToolLuaTest, FormattingFromLuaTablesAndArguments) {
  auto r = Run(R"lua(
    local K = Halvorn.KTool
    return K.FormatArgs("{0}-{1}", { "a", 2 }), K.Format("{0}|{1}", "x", 1.5), K.FormatArgs("{0}", nil),
           K.FormatArgs("{0}{1}", nil, "b"), K.FormatArgs("none")
  )lua");
  EXPECT_EQ(r[0].As<std::string>(), "a-2");
  EXPECT_EQ(r[1].As<std::string>(), "x|1.5");
  // A lone nil counts as no argument list, and the source comes back untouched.
  EXPECT_EQ(r[2].As<std::string>(), "{0}");
  // Here another argument follows, so nil takes index 0 and "b" takes index 1.
  EXPECT_EQ(r[3].As<std::string>(), "{0}b") << "a nil argument is logged and left";
  EXPECT_TRUE(log.Contains("not find argument index"));
  EXPECT_EQ(r[4].As<std::string>(), "none");
}

TEST_F(KToolLuaTest, NumbersTextsAndRecords) {
  // The raw C++ literal keeps the double backslashes, and Lua's own string escapes then reduce
  // them to the single ones the pattern needs.
  auto r = Run(R"lua(
    local K = Halvorn.KTool
    local range = K.ParseMinMaxNumber("3~7")
    local made = Halvorn.KTool.FromToNumber(1, 2)
    local groups = K.Match("v1.25", "v(\\d+)\\.(\\d+)")
    return K.HumanizeNumber(10001), K.HumanizeTimeString(3725), range.From, range.To, made.To,
           K.IsBetweenWave("3~7", 7), K.IsNumber(nil), K.GetNearestPower2(1000), K.Probability(100),
           K.Probability(100.0), groups[1], groups[2], K.Match("x", "x"), K.MD5_16bit("abc"),
           K.IsContains("1,2", "2", ","), K.GetWaveRandomNumber(nil)
  )lua");
  EXPECT_EQ(r[0].As<std::string>(), "1万");
  // 3725 seconds are 3600 + 2 * 60 + 5.
  EXPECT_EQ(r[1].As<std::string>(), "1小时2分钟5秒");
  EXPECT_EQ(r[2].As<float>(), 3.f);
  EXPECT_EQ(r[3].As<float>(), 7.f);
  EXPECT_EQ(r[4].As<float>(), 2.f);
  EXPECT_TRUE(r[5].As<bool>());
  EXPECT_FALSE(r[6].As<bool>());
  EXPECT_EQ(r[7].As<int>(), 1024);
  // A whole 100 and a fractional 100.0 must both mean certainty from Lua.
  EXPECT_TRUE(r[8].As<bool>());
  EXPECT_TRUE(r[9].As<bool>());
  // The captures arrive as a Lua table counted from 1, so groups[1] is the first group and not the
  // whole match.
  EXPECT_EQ(r[10].As<std::string>(), "1");
  EXPECT_EQ(r[11].As<std::string>(), "25");
  // A pattern without groups gives nil even though it matches.
  EXPECT_TRUE(r[12].IsNil());
  EXPECT_EQ(r[13].As<std::string>(), "80C6B3FDA8E3DFC0");
  EXPECT_TRUE(r[14].As<bool>());
  EXPECT_EQ(r[15].As<float>(), 0.f);
  // The unclosed group makes the C++ side throw, and that has to surface as a Lua error.
  EXPECT_THROW(Run("Halvorn.KTool.Match('x', '(')"), Lua::Error);
  // The separator is a single character, so a text of two is refused.
  EXPECT_THROW(Run("Halvorn.KTool.IsContains('1,2', '2', ',,')"), Lua::Error);
}

TEST_F(KToolLuaTest, DatesGoBothWays) {
  // The clock stands at 3 days, 5 hours and 7 minutes after the epoch, which makes the results
  // below exact.
  Util::Clock = [] { return std::chrono::system_clock::time_point(std::chrono::seconds(86400 * 3 + 3600 * 5 + 60 * 7)); };
  auto r = Run(R"lua(
    local K = Halvorn.KTool
    local d = K.GetDateTimeByUtcMilliseconds(86400000, 8)
    local origin = Halvorn.DateTime(1970, 1, 1)
    return tostring(d), d.Day, d.Hour, K.GetDeltaDay(origin), K.GetDeltaHours(origin), K.GetDeltaMinutes(origin),
           K.GetUtcSeconds(origin), K.GetUtcSeconds(), K.GetUtcDay(), Halvorn.DateTime.UtcNow == Halvorn.DateTime.UtcNow
  )lua");
  // 86400000 ms is one full day, and the offset of 8 hours is added on top.
  EXPECT_EQ(r[0].As<std::string>(), "01/02/1970 08:00:00");
  EXPECT_EQ(r[1].As<int>(), 2);
  EXPECT_EQ(r[2].As<int>(), 8);
  // The three deltas are the parts of one time span: 3 days, 5 hours, 7 minutes, not a total of 77
  // hours.
  EXPECT_EQ(r[3].As<int>(), 3);
  EXPECT_EQ(r[4].As<int>(), 5);
  EXPECT_EQ(r[5].As<int>(), 7);
  EXPECT_EQ(r[6].As<double>(), 0.0);
  EXPECT_EQ(r[7].As<double>(), 86400.0 * 3 + 3600 * 5 + 60 * 7);
  EXPECT_EQ(r[8].As<int>(), 3);
  // This holds because the clock is fixed, and it shows that dates compare by value in Lua.
  EXPECT_TRUE(r[9].As<bool>());
}

TEST_F(KToolLuaTest, SceneAndGeometryFromLua) {
  auto r = Run(R"lua(
    local K = Halvorn.KTool
    local a = Engine.GameObject.New("A")
    local b = Engine.GameObject.New("B")
    K.SetChild(b, a)
    local c = Engine.GameObject.New("C")
    K.SetChild(c.transform, b.transform, false, false)
    local ok, p = K.LineIntersectionPoint(Engine.Vector2(0, 0), Engine.Vector2(2, 2), Engine.Vector2(0, 2), Engine.Vector2(2, 0))
    local points = K.GetParallelPoints(Engine.Vector3(0, 0, 0), Engine.Vector3(1, 0, 0), 5, 1)
    return K.GetRootPathName(c.transform), K.DFSFindObject(a.transform, "C") == c.transform, ok, p.x, #points,
           points[2].y, K.Angle(Engine.Vector2(1, 0), Engine.Vector2(0, -1)), K.GetGameObject("Z", a.transform, false),
           #K.StructToBytes(Engine.Vector3(1, 2, 3)), K.FindShader("Standard") ~= nil, K.MD5_File("/no/such/file")
  )lua");
  // SetChild takes game objects as well as transforms, child first. C ends up under B and B under
  // A, and the path runs from the leaf up.
  EXPECT_EQ(r[0].As<std::string>(), "/C/B/A");
  EXPECT_TRUE(r[1].As<bool>());
  EXPECT_TRUE(r[2].As<bool>());
  // The C++ output parameter becomes a second Lua result; the two diagonals cross at (1, 1).
  EXPECT_FLOAT_EQ(r[3].As<float>(), 1.f);
  EXPECT_EQ(r[4].As<int>(), 5);
  // Five points lie at offsets -2, -3, 0, 2, 3 along y, so Lua's second one is at -3.
  EXPECT_FLOAT_EQ(r[5].As<float>(), -3.f);
  EXPECT_FLOAT_EQ(r[6].As<float>(), 270.f);
  EXPECT_TRUE(r[7].IsNil());
  // The string holds three floats of 4 bytes each.
  EXPECT_EQ(r[8].As<int>(), 12);
  EXPECT_TRUE(r[9].As<bool>());
  EXPECT_TRUE(r[10].IsNil()) << "an unreadable file gives nil, not an error text";
}

}  // namespace
}  // namespace Halvorn::AppTest
