/*
 * Exercises the event table from C++ and from Lua, checking which handler runs, what arguments it
 * gets and what is logged when no handler can run. The handlers are mostly Lua closures from
 * Recorder, which append one entry per call to the Lua table `calls`; Calls and Call read that
 * table back. The event table is static and outlives a test's Lua state, so the fixture empties it
 * before and after each test.
 */
#include "luaenv/XLuaEvent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/EngineLog.h"
#include "platform/lua/State.h"

namespace Halvorn {
namespace {

class XLuaEventTest : public ::testing::Test {
 protected:
  // Runs once, before SetUp makes the first Lua state; the tests that use Halvorn.XLuaEvent from
  // Lua depend on it.
  static void SetUpTestSuite() { RegisterXLuaEventLua(); }
  void SetUp() override {
    XLuaEvent::Clear();
    lua = std::make_unique<Lua::State>();
    // `n` comes from select('#', ...), which counts nils where the length operator may not. The
    // trailing `...` fills the slots from [1] on: record('e')('a', 'b') appends {tag = 'e', n = 2,
    // 'a', 'b'}.
    lua->DoString("calls = {}\nfunction record(tag) return function(...) calls[#calls + 1] = {tag = tag, n = select('#', ...), ...} end end");
  }
  // Drops the stored Lua functions while `lua` is still alive; the fixture's members are destroyed
  // only after this.
  void TearDown() override { XLuaEvent::Clear(); }

  // The tag is pasted into a single-quoted Lua literal, so it must not hold a quote or a
  // backslash.
  Lua::Function Recorder(const std::string& tag) {
    return lua->DoString("return record('" + tag + "')")[0].As<Lua::Function>();
  }
  int Calls() { return lua->DoString("return #calls")[0].As<int>(); }
  // `i` counts from 1, as Lua does. A field starting with '[' is used as an index, another as a
  // name: Call(2, "[2]") reads calls[2][2] and Call(1, "tag") reads calls[1].tag. Through tostring
  // a missing value comes back as "nil" instead of failing the conversion.
  std::string Call(int i, const std::string& field) {
    const std::string access = field[0] == '[' ? field : "." + field;
    return lua->DoString("return tostring(calls[" + std::to_string(i) + "]" + access + ")")[0].As<std::string>();
  }

  std::unique_ptr<Lua::State> lua;
  Engine::LogCapture log;
};

TEST_F(XLuaEventTest, ALaterRegistrationReplacesTheEarlierOne) {
  XLuaEvent::AddEvent("Login", Recorder("first"));
  XLuaEvent::AddEvent("Login", Recorder("second"));
  XLuaEvent::CallEvent("Login", std::vector<Lua::Value>{Lua::Value("{\"code\":0}")});
  ASSERT_EQ(Calls(), 1);
  EXPECT_EQ(Call(1, "tag"), "second");
  // The JSON text arrives as the plain string it was, not decoded into a table.
  EXPECT_EQ(Call(1, "[1]"), "{\"code\":0}");
}

TEST_F(XLuaEventTest, UnregisteredNamesWarnAndCallNothing) {
  XLuaEvent::CallEvent("Nobody", std::vector<Lua::Value>{});
  EXPECT_EQ(log.Count("XLuaEvent.CallEvent not found: Nobody", Engine::LogType::Warning), 1);
  XLuaEvent::AddEvent("Bind", Recorder("bind"));
  XLuaEvent::DelEvent("NotThere");  // nothing happens
  XLuaEvent::Clear();
  // Each raise of a missing name warns again. The capture keeps counting through the whole test,
  // so the expected total for "Bind" goes from 2 here to 3 after DelEvent.
  XLuaEvent::CallEvent("Bind");
  XLuaEvent::CallEvent("Bind");
  EXPECT_EQ(log.Count("XLuaEvent.CallEvent not found: Bind", Engine::LogType::Warning), 2);
  XLuaEvent::AddEvent("Bind", Recorder("again"));
  XLuaEvent::DelEvent("Bind");
  XLuaEvent::CallEvent("Bind");
  EXPECT_EQ(log.Count("XLuaEvent.CallEvent not found: Bind", Engine::LogType::Warning), 3);
  EXPECT_EQ(Calls(), 0);
}

TEST_F(XLuaEventTest, TheListBecomesSeparateArguments) {
  XLuaEvent::AddEvent("E", Recorder("e"));
  XLuaEvent::CallEvent("E", std::vector<Lua::Value>{});
  XLuaEvent::CallEvent("E", std::vector<Lua::Value>{Lua::Value("a"), Lua::Value("b")});
  // Leaves no entry in `calls`, which is why five raises give a count of 4 below.
  XLuaEvent::CallEvent("RequestUserPermissionResult", "camera", 0);  // unregistered: warns
  XLuaEvent::AddEvent("RequestUserPermissionResult", Recorder("perm"));
  XLuaEvent::CallEvent("RequestUserPermissionResult", "camera", int32_t(-1));
  XLuaEvent::CallEvent("E", std::vector<Lua::Value>{Lua::Value(1), Lua::Value(), Lua::Value(true)});
  ASSERT_EQ(Calls(), 4);
  EXPECT_EQ(Call(1, "n"), "0");
  EXPECT_EQ(Call(2, "n"), "2");
  EXPECT_EQ(Call(2, "[2]"), "b");
  EXPECT_EQ(Call(3, "[1]") + "/" + Call(3, "[2]"), "camera/-1");
  EXPECT_EQ(Call(4, "n"), "3");  // a nil in the middle is an argument too
  EXPECT_EQ(Call(4, "[3]"), "true");
}

// The handler's error passes through CallEvent as a Lua::Error, and the failed call must not
// remove the handler: the second raise throws again rather than warning that the name is missing.
TEST_F(XLuaEventTest, ALuaErrorReachesTheRaiserAndTheEntryStays) {
  XLuaEvent::AddEvent("Pay", lua->DoString("return function(x) error('pay failed: ' .. x) end")[0].As<Lua::Function>());
  try {
    XLuaEvent::CallEvent("Pay", "order-7");
    FAIL() << "no error reached the raiser";
  } catch (const Lua::Error& e) {
    EXPECT_NE(e.Message().find("pay failed: order-7"), std::string::npos) << e.what();
  }
  EXPECT_EQ(XLuaEvent::_callbacks.count("Pay"), 1u);
  EXPECT_THROW(XLuaEvent::CallEvent("Pay", "again"), Lua::Error);
}

// A nil handler still occupies its name, so raising it ends in a Lua error and not in the "not
// found" warning.
TEST_F(XLuaEventTest, ANilFunctionIsStoredAndRaisingItFails) {
  lua->DoString("Halvorn.XLuaEvent.AddEvent('SetToken', nil)");
  EXPECT_EQ(XLuaEvent::_callbacks.count("SetToken"), 1u);
  EXPECT_THROW(XLuaEvent::CallEvent("SetToken", "t"), Lua::Error);
}

TEST_F(XLuaEventTest, AFunctionOfADisposedEnvironmentIsRefusedNotCalled) {
  // A second state, so that disposing of it leaves the fixture's own `lua` usable.
  auto old = std::make_unique<Lua::State>();
  XLuaEvent::AddEvent("Screenshot", old->DoString("return function() end")[0].As<Lua::Function>());
  old->Dispose();
  XLuaEvent::CallEvent("Screenshot", "shot.png");
  EXPECT_EQ(log.Count("XLuaEvent.CallEvent Screenshot: its function belongs to a disposed Lua environment",
                      Engine::LogType::Error),
            1);
  old.reset();  // the State object gone too: still refused, never touched
  XLuaEvent::CallEvent("Screenshot");
  EXPECT_EQ(log.Count("disposed Lua environment", Engine::LogType::Error), 2);
}

TEST_F(XLuaEventTest, LuaRegistersRaisesAndClears) {
  // From Lua the arguments travel in one table: {'x', 2} reaches the handler as two arguments, and
  // leaving the table out gives none.
  lua->DoString(R"(
    local ev = Halvorn.XLuaEvent
    assert(Halvorn.XLuaEvent() ~= nil)
    ev.AddEvent('Notice', record('notice'))
    ev.CallEvent('Notice', {'x', 2})
    ev.CallEvent('Notice')
  )");
  ASSERT_EQ(Calls(), 2);
  // Joins the count "2", the first argument "x" and the second "2".
  EXPECT_EQ(Call(1, "n") + Call(1, "[1]") + Call(1, "[2]"), "2x2");
  EXPECT_EQ(Call(2, "n"), "0");
  lua->DoString("Halvorn.XLuaEvent.DelEvent('Notice')");
  EXPECT_TRUE(XLuaEvent::_callbacks.empty());
  XLuaEvent::CallEvent("Notice");  // from C++ now: not found
  EXPECT_EQ(log.Count("not found: Notice"), 1);
}

// The handler overwrites its own entry while it is running. That first call must still finish, and
// the new function takes over only from the next raise, so the tags are 'one', then 'two'.
TEST_F(XLuaEventTest, AnEventRaisedFromItsOwnHandlerCanReplaceIt) {
  lua->DoString(R"(
    Halvorn.XLuaEvent.AddEvent('Step', function()
      calls[#calls + 1] = {tag = 'one'}
      Halvorn.XLuaEvent.AddEvent('Step', record('two'))
    end)
  )");
  XLuaEvent::CallEvent("Step");
  XLuaEvent::CallEvent("Step");
  ASSERT_EQ(Calls(), 2);
  EXPECT_EQ(Call(2, "tag"), "two");
}

}  // namespace
}  // namespace Halvorn
