/*
 * Runs Lua chunks through Lua::State and checks results, error text, globals by path, module
 * loading, disposal and garbage collection. Each test builds its own State, passes source to
 * DoString or LoadBuffer and reads the returned Values with As<T>(). Failures are checked through
 * ErrorOf, through EXPECT_THROW, or through a try block whose FAIL() is reached only if nothing
 * was thrown. The C functions here are called from Lua, and two of them get back to the owning
 * State through State::From. The one piece of state the tests here share is openCount, which its
 * test resets first.
 */
#include "platform/lua/State.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "platform/lua/CJson.h"
#include "platform/lua/test/support/LuaTestUtil.h"

namespace {

using Lua::Value;

// Fixes the shared helper's third argument to true for the tests in this file; the task tests call
// the two-argument form directly.
std::string ErrorOf(Lua::State& s, const std::string& code) { return LuaTest::ErrorOf(s, code, true); }

// A trailing nil counts as a result, so the vector has five entries and not four. A chunk without
// a return statement gives an empty vector, not a single nil.
TEST(LuaState, DoStringReturnsEveryResult) {
  Lua::State s;
  auto r = s.DoString("return 1, 2.5, 'x', true, nil");
  ASSERT_EQ(r.size(), 5u);
  // The type is checked apart from the value because Lua keeps integers and floats as separate
  // subtypes, while 1 and 1.0 compare equal.
  EXPECT_EQ(r[0].GetType(), Value::Type::Integer);
  EXPECT_EQ(r[0].As<int>(), 1);
  EXPECT_EQ(r[1].As<double>(), 2.5);
  EXPECT_EQ(r[2].As<std::string>(), "x");
  EXPECT_TRUE(r[3].As<bool>());
  EXPECT_TRUE(r[4].IsNil());
  EXPECT_TRUE(s.DoString("local x = 1").empty());
}

// Lua prints a chunk name as [string "..."] unless it begins with '@', which marks a file name and
// is dropped from the message. DoString without a name therefore reports "chunk" in the first
// form, and "@scripts/broken.lua" shows up as a plain path.
TEST(LuaState, SyntaxErrorNamesTheChunk) {
  Lua::State s;
  const std::string e = ErrorOf(s, "return +");
  EXPECT_NE(e.find("[string \"chunk\"]:1:"), std::string::npos) << e;
  try {
    s.LoadBuffer("x = = 1", "@scripts/broken.lua");
    FAIL();
  } catch (const Lua::Error& err) {
    EXPECT_NE(std::string(err.what()).find("scripts/broken.lua:1:"), std::string::npos) << err.what();
  }
}

TEST(LuaState, RuntimeErrorCarriesMessageAndTraceback) {
  Lua::State s;
  try {
    // Both calls are plain statements. Written as `return inner()` they would be tail calls, which
    // drop the caller's frame, and "outer" would be missing from the traceback.
    s.DoString("local function inner() error('boom') end\nlocal function outer() inner() end\nouter()", "@game.lua");
    FAIL();
  } catch (const Lua::Error& e) {
    EXPECT_EQ(e.Message(), "game.lua:1: boom");
    // rfind with start position 0 can match only at the beginning, so this is a starts-with test.
    EXPECT_EQ(e.Traceback().rfind("stack traceback:", 0), 0u) << e.Traceback();
    EXPECT_NE(e.Traceback().find("inner"), std::string::npos);
    EXPECT_NE(e.Traceback().find("outer"), std::string::npos);
  }
}

// A plain table has no text of its own, so the message names its type. When the error object has a
// __tostring metamethod, its result is used instead.
TEST(LuaState, NonStringErrorObjectsAreDescribed) {
  Lua::State s;
  EXPECT_NE(ErrorOf(s, "error({})").find("(error object is a table value)"), std::string::npos);
  EXPECT_NE(ErrorOf(s, "error(setmetatable({}, {__tostring = function() return 'custom' end}))").find("custom"),
            std::string::npos);
}

// string.dump yields precompiled bytecode. Both entry points must refuse it when loading, before
// any of it runs.
TEST(LuaState, BinaryChunksAreRefused) {
  Lua::State s;
  const auto bytes = s.DoString("return string.dump(function() return 1 end)")[0].As<std::string>();
  try {
    s.LoadBuffer(bytes, "dumped");
    FAIL();
  } catch (const Lua::Error& e) {
    EXPECT_NE(std::string(e.what()).find("binary chunk"), std::string::npos) << e.what();
  }
  EXPECT_THROW(s.DoString(bytes), Lua::Error);
}

TEST(LuaState, GlobalsByPath) {
  Lua::State s;
  // Assigning through a path creates the missing tables a and a.b on the way, which the Lua
  // expression a.b.c then confirms.
  s.Global("a.b.c", 5);
  EXPECT_EQ(s.Global<int>("a.b.c"), 5);
  EXPECT_EQ(s.DoString("return a.b.c")[0].As<int>(), 5);
  s.Global("top", std::string("v"));
  EXPECT_EQ(s.Global<std::string>("top"), "v");
  // Reading stops at the first missing step and gives nil, where the Lua expression
  // missing.deeper.still would raise an error.
  EXPECT_TRUE(s.Global("missing.deeper.still").IsNil());
  EXPECT_EQ(s.Global<std::optional<int>>("missing.x"), std::nullopt);
  try {
    // The value exists but is a table, so the typed read throws; it doesn't fall back to 0.
    s.Global<int>("a.b");
    FAIL();
  } catch (const Lua::Error& e) {
    EXPECT_NE(std::string(e.what()).find("integer expected, got table"), std::string::npos) << e.what();
  }
  // Indexing a number is Lua's own error, raised to the caller.
  EXPECT_THROW(s.Global("a.b.c.d"), Lua::Error);
}

TEST(LuaState, GlobalsHonourMetatables) {
  Lua::State s;
  s.DoString("t = setmetatable({}, {__index = function(_, k) return k .. '!' end,"
             " __newindex = function(t, k, v) rawset(t, k, v * 2) end})");
  EXPECT_EQ(s.Global<std::string>("t.foo"), "foo!");
  // n is absent from t, so the assignment goes through __newindex, which stores 21 * 2 = 42 with
  // rawset; a plain assignment there would call __newindex again. The read below finds 42 in the
  // table itself and doesn't reach __index, which would have appended '!'.
  s.Global("t.n", 21);
  EXPECT_EQ(s.Global<int>("t.n"), 42);
}

TEST(LuaState, LoaderRewrittenNameAppearsInErrors) {
  Lua::State s;
  std::vector<std::string> asked;
  // The loader gets the module name by non-const reference. Writing to it sets the file name used
  // in error positions, while the returned string is the source.
  s.AddLoader([&](std::string& name) -> std::optional<std::string> {
    asked.push_back(name);
    if (name != "Net/Network") return std::nullopt;
    name = "lua/net/network.lua";
    return "local M = {}\nfunction M.Fail()\n  error('bad thing')\nend\nreturn M";
  });
  try {
    s.DoString("return require('Net/Network').Fail()");
    FAIL();
  } catch (const Lua::Error& e) {
    EXPECT_NE(e.Message().find("lua/net/network.lua:3: bad thing"), std::string::npos) << e.what();
  }
  // This is checked before the next require because loaders are asked in the order they were
  // added, so this one would also record "echo".
  EXPECT_EQ(asked, std::vector<std::string>{"Net/Network"});
  // The loader's file name reaches the module as its second argument, as with Lua's searchers.
  s.AddLoader([](std::string& name) -> std::optional<std::string> {
    if (name != "echo") return std::nullopt;
    name = "dir/echo.lua";
    return "return select(2, ...)";
  });
  EXPECT_EQ(s.DoString("return require('echo')")[0].As<std::string>(), "dir/echo.lua");
}

// The first loader answers 'a', so the second isn't asked, and the repeated require is served from
// the already loaded module without asking either. For 'b' the first loader returns nullopt and
// the search moves on to the second.
TEST(LuaState, LoadersAreAskedInOrderAndModulesRunOnce) {
  Lua::State s;
  std::map<std::string, int> firstCalls, secondCalls;
  s.AddLoader([&](std::string& name) -> std::optional<std::string> {
    ++firstCalls[name];
    if (name == "a") return "count = (count or 0) + 1 return 'first'";
    return std::nullopt;
  });
  s.AddLoader([&](std::string& name) -> std::optional<std::string> {
    ++secondCalls[name];
    if (name == "a" || name == "b") return "return 'second'";
    return std::nullopt;
  });
  EXPECT_EQ(s.DoString("return require('a')")[0].As<std::string>(), "first");
  EXPECT_EQ(s.DoString("return require('a')")[0].As<std::string>(), "first");
  EXPECT_EQ(s.DoString("return require('b')")[0].As<std::string>(), "second");
  // The module body increments count when it runs, so 1 means that the second require didn't run
  // it again.
  EXPECT_EQ(s.Global<int>("count"), 1);
  EXPECT_EQ(firstCalls["a"], 1);
  // operator[] inserts a zero for a name that was never counted, so an absent entry reads as 0.
  EXPECT_EQ(secondCalls["a"], 0);
  EXPECT_EQ(firstCalls["b"], 1);
  EXPECT_EQ(secondCalls["b"], 1);
}

// Three outcomes are kept apart: nullopt from the loader ends in Lua's "not found" message, a C++
// exception reaches the caller as a Lua error with its text, and source that doesn't compile is
// reported as a loading error.
TEST(LuaState, LoaderFailuresReachRequire) {
  Lua::State s;
  s.AddLoader([](std::string& name) -> std::optional<std::string> {
    if (name == "throws") throw std::runtime_error("disk gone");
    if (name == "broken") return "local = 1";
    return std::nullopt;
  });
  const std::string missing = ErrorOf(s, "require('nothing')");
  EXPECT_NE(missing.find("module 'nothing' not found"), std::string::npos) << missing;
  EXPECT_NE(missing.find("no module 'nothing' from the module loader"), std::string::npos) << missing;
  EXPECT_NE(ErrorOf(s, "require('throws')").find("disk gone"), std::string::npos);
  const std::string broken = ErrorOf(s, "require('broken')");
  // This loader leaves the name unchanged, so module name and file name are both 'broken'.
  EXPECT_NE(broken.find("error loading module 'broken' from file 'broken'"), std::string::npos) << broken;
  EXPECT_NE(broken.find("broken:1:"), std::string::npos) << broken;
}

// A plain lua_CFunction can't capture variables, so the count of openings lives at namespace
// scope.
int openCount = 0;
int OpenTestLib(lua_State* L) {
  ++openCount;
  lua_newtable(L);
  lua_pushinteger(L, 7);
  // With 7 on top, the table is at index -2. lua_setfield pops the 7 and leaves the table as the
  // single result.
  lua_setfield(L, -2, "seven");
  return 1;
}

TEST(LuaState, BuildinIsOpenedByRequireOnce) {
  openCount = 0;
  Lua::State s;
  s.AddBuildin("testlib", OpenTestLib);
  EXPECT_EQ(openCount, 0);
  EXPECT_EQ(s.DoString("return require('testlib').seven")[0].As<int>(), 7);
  // Tables compare by identity, so this holds only if both calls return the same cached module.
  EXPECT_TRUE(s.DoString("return require('testlib') == require('testlib')")[0].As<bool>());
  EXPECT_EQ(openCount, 1);
  // A registration belongs to one State; another one doesn't find the library.
  Lua::State other;
  EXPECT_NE(ErrorOf(other, "require('testlib')").find("not found"), std::string::npos);
}

TEST(LuaState, CJsonEncodesDecodesAndRaisesCatchableErrors) {
  Lua::State s;
  Lua::RegisterCJson(s);
  // One key only, since the order in which Lua walks a table with several keys is unspecified and
  // the text is compared exactly.
  EXPECT_EQ(s.DoString("return require('CJson').encode({a = 1})")[0].As<std::string>(), "{\"a\":1}");
  auto r = s.DoString("local t = require('CJson').decode('{\"list\":[1,2,3],\"s\":\"x\"}') return #t.list, t.s");
  EXPECT_EQ(r[0].As<int>(), 3);
  EXPECT_EQ(r[1].As<std::string>(), "x");
  // Errors raised inside the library unwind like any Lua error.
  r = s.DoString("return pcall(require('CJson').decode, '{bad')");
  EXPECT_FALSE(r[0].As<bool>());
  EXPECT_NE(r[1].As<std::string>().find("Expected"), std::string::npos) << r[1].As<std::string>();
}

// Takes a Table, a Function and a table held in a Value, then disposes the State under them. Using
// any of them must throw, while IsAlive and GetState still answer and so let a holder check first.
TEST(LuaState, DisposedStateRefusesWorkAndItsReferencesThrow) {
  Lua::State s;
  Lua::Table t = s.NewTable();
  t.Set("x", 1);
  auto f = s.DoString("return function() return 1 end")[0].As<Lua::Function>();
  Value v = s.DoString("return {}")[0];
  s.Dispose();
  EXPECT_TRUE(s.IsDisposed());
  EXPECT_THROW(s.L(), Lua::Error);
  EXPECT_THROW(s.DoString("return 1"), Lua::Error);
  try {
    t.Get<int>("x");
    FAIL();
  } catch (const Lua::Error& e) {
    EXPECT_NE(std::string(e.what()).find("disposed"), std::string::npos);
  }
  EXPECT_THROW(f.Call(), Lua::Error);
  EXPECT_THROW(v.As<std::vector<int>>(), Lua::Error);
  EXPECT_FALSE(t.IsAlive());
  EXPECT_EQ(t.GetState(), nullptr);
  Lua::Table copy = t;  // copying and releasing after disposal are harmless
  copy.Reset();
  // A second Dispose is accepted, and the destructor still runs after it.
  s.Dispose();
}

TEST(LuaState, ReferencesOutliveTheStateObject) {
  auto s = std::make_unique<Lua::State>();
  Lua::Table t = s->NewTable();
  Lua::Function f = s->Global<Lua::Function>("print");
  // Destroying the State has the same effect on references as an explicit Dispose: they throw and
  // don't touch the closed lua_State.
  s.reset();
  EXPECT_THROW(t.Length(), Lua::Error);
  EXPECT_THROW(f.Call<void>(1), Lua::Error);
}

int DisposeFromLua(lua_State* L) {
  Lua::State::From(L)->Dispose();
  return 0;
}

TEST(LuaState, DisposedFromLuaClosesWhenTheCallReturns) {
  Lua::State s;
  // s.L() has to be taken before the disposal, since it throws afterwards.
  lua_register(s.L(), "dispose", DisposeFromLua);
  // The running chunk finishes on the still-open lua_State; it closes afterwards.
  auto r = s.DoString("local t = {} dispose() for i = 1, 100 do t[i] = {i} end return #t");
  EXPECT_EQ(r[0].As<int>(), 100);
  EXPECT_TRUE(s.IsDisposed());
  EXPECT_THROW(s.DoString("return 1"), Lua::Error);
}

// Compares the State found from the calling lua_State with the pointer stored in the closure's
// first upvalue.
int StateOf(lua_State* L) {
  lua_pushboolean(L, Lua::State::From(L) == lua_touserdata(L, lua_upvalueindex(1)));
  return 1;
}

// A coroutine runs on its own lua_State pointer, different from s.L(), so From must lead from
// either of them to the same State.
TEST(LuaState, FromFindsTheStateOfCoroutinesToo) {
  Lua::State s;
  lua_pushlightuserdata(s.L(), &s);
  // Pops the pointer pushed above and stores it as the closure's upvalue 1.
  lua_pushcclosure(s.L(), StateOf, 1);
  lua_setglobal(s.L(), "isMine");
  auto r = s.DoString("local co = coroutine.wrap(function() return isMine() end) return isMine(), co()");
  EXPECT_TRUE(r[0].As<bool>());
  EXPECT_TRUE(r[1].As<bool>());
  Lua::State other;
  EXPECT_NE(s.Id(), other.Id());
  EXPECT_EQ(Lua::State::From(other.L()), &other);
}

TEST(LuaState, TickCollectsGarbageStepByStep) {
  Lua::State s;
  // Stopping the collector leaves Tick as the thing that drives collection, and the 1000 dropped
  // tables give it garbage to work through. The finalizer reports through a global that C++ can
  // poll.
  s.DoString("collectgarbage('stop') collected = false "
             "do local x = setmetatable({}, {__gc = function() collected = true end}) end "
             "for i = 1, 1000 do local _ = {i} end");
  int ticks = 0;
  // The upper bound turns a collector that makes no progress into a failed expectation, not an
  // endless loop.
  while (!s.Global<bool>("collected") && ticks < 10000) {
    s.Tick();
    ++ticks;
  }
  EXPECT_TRUE(s.Global<bool>("collected"));
  EXPECT_GT(ticks, 0);
}

}  // namespace
