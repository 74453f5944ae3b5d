/*
 * Covers the C++ handles to Lua values: how long they keep a value alive, which environment they
 * belong to, how tables are read and written, how functions return results and how errors cross
 * between the languages. The tests build values with DoString or NewTable, use them through Table,
 * Function or Value, and several end by checking that the Lua stack is empty, because an operation
 * that leaves something behind would go unnoticed otherwise. Failures are expected as Lua::Error
 * in C++ and as ordinary errors under pcall in Lua.
 */
#include "platform/lua/Ref.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/lua/Class.h"
#include "platform/lua/State.h"

namespace {

using Lua::Value;

// True while the value last stored with Watch() is still alive in Lua.
bool Alive(Lua::State& s) {
  // The global `watched` must already be a table with weak keys. Such a key does not keep its
  // table alive, so after a full collection next() finds an entry only if something else, here a
  // C++ handle, still refers to it.
  return s.DoString("collectgarbage() collectgarbage() return next(watched) ~= nil")[0].As<bool>();
}

TEST(LuaRef, EachCopyKeepsTheValueAlive) {
  Lua::State s;
  s.DoString("watched = setmetatable({}, {__mode = 'k'})");
  // The table is local to the chunk and the result list is a temporary, so from the next statement
  // on `t` is the only thing holding it.
  Lua::Table t = s.DoString("local t = {} watched[t] = true return t")[0].As<Lua::Table>();
  Lua::Table copy = t;
  Lua::Table moved = std::move(copy);
  // A moved-from handle gives up its reference and is empty; if it kept one, the last check would
  // fail.
  EXPECT_TRUE(copy.IsEmpty());
  t.Reset();
  EXPECT_TRUE(Alive(s));  // `moved` still holds it
  Lua::Table assigned;
  assigned = moved;
  // Overwriting a handle releases what it held, which leaves `assigned` as the only owner.
  moved = Lua::Table();
  EXPECT_TRUE(Alive(s));
  assigned.Reset();
  EXPECT_FALSE(Alive(s));  // every slot was released
}

TEST(LuaRef, ReferencesBelongToTheirEnvironment) {
  Lua::State a, b;
  Lua::Table t = a.NewTable();
  try {
    b.Global("stolen", t);
    // FAIL() returns from the test, so reaching it means that the expected exception never came.
    // The same pattern is used below.
    FAIL();
  } catch (const Lua::Error& e) {
    EXPECT_NE(std::string(e.what()).find("another Lua environment"), std::string::npos);
  }
  // The refused push must leave no trace in `b`: no global and nothing on its stack.
  EXPECT_TRUE(b.Global("stolen").IsNil());
  EXPECT_EQ(t.GetState(), &a);
  EXPECT_EQ(lua_gettop(b.L()), 0);
}

TEST(LuaRef, EqualityComparesLuaValues) {
  Lua::State s;
  auto r = s.DoString("local t = {} return t, t, {}");
  // The first two results are separate handles to one table. The third table is just as empty but
  // is a different one, so comparison goes by identity, not content.
  EXPECT_EQ(r[0].As<Lua::Table>(), r[1].As<Lua::Table>());
  EXPECT_NE(r[0].As<Lua::Table>(), r[2].As<Lua::Table>());
  EXPECT_EQ(Lua::Ref(), Lua::Ref());
}

TEST(LuaTable, FieldsByStringAndIntegerKeys) {
  Lua::State s;
  Lua::Table t = s.NewTable();
  t.Set("name", "x");
  t.Set(1, 10);
  t.Set(2, 20);
  t.Set("list", std::vector<int>{1, 2});
  EXPECT_EQ(t.Get<std::string>("name"), "x");
  EXPECT_EQ(t.Get<int>(2), 20);
  // Only the sequence 1..2 counts; the string keys "name" and "list" do not.
  EXPECT_EQ(t.Length(), 2);
  EXPECT_TRUE(t.Get("absent").IsNil());
  EXPECT_EQ(t.Get<std::vector<int>>("list"), (std::vector<int>{1, 2}));
  EXPECT_THROW(t.Get<int>("name"), Lua::Error);
  EXPECT_EQ(lua_gettop(s.L()), 0);
}

TEST(LuaTable, ReadsAndWritesHonourMetatables) {
  Lua::State s;
  auto t = s.DoString("local log = {} "
                      "return setmetatable({}, {__index = function(_, k) return 'dflt:' .. k end,"
                      " __newindex = function(t, k, v) rawset(t, k, v + 1) end})")[0]
               .As<Lua::Table>();
  // Get runs __index, which builds 'dflt:x', and stores nothing, so RawGet still finds nil.
  EXPECT_EQ(t.Get<std::string>("x"), "dflt:x");
  EXPECT_TRUE(t.RawGet("x").IsNil());
  t.Set("n", 1);
  // Set goes through __newindex, which stores v + 1, so 1 becomes 2.
  EXPECT_EQ(t.RawGet<int>("n"), 2);
  auto failing = s.DoString("return setmetatable({}, {__index = function() error('no such key') end})")[0]
                     .As<Lua::Table>();
  try {
    failing.Get("k");
    FAIL();
  } catch (const Lua::Error& e) {
    // An error raised inside a metamethod must come out as a C++ exception that still carries its
    // message and traceback.
    EXPECT_NE(e.Message().find("no such key"), std::string::npos);
    EXPECT_FALSE(e.Traceback().empty());
  }
  // Class-like tables: methods found through __index.
  auto obj = s.DoString("local C = {} C.__index = C function C:Hello() return 'hi ' .. self.n end "
                        "return setmetatable({n = 'o'}, C)")[0]
                 .As<Lua::Table>();
  EXPECT_EQ(obj.Get("Hello").GetType(), Value::Type::Function);
  // CallMethod passes the table itself as `self`, so self.n is 'o'.
  EXPECT_EQ(obj.CallMethod<std::string>("Hello"), "hi o");
  EXPECT_EQ(lua_gettop(s.L()), 0);
}

TEST(LuaTable, PathsIterationAndCalls) {
  Lua::State s;
  auto t = s.DoString("return {a = {b = {c = 3}}, f = function(x, y) return x * y end, 10, 20}")[0].As<Lua::Table>();
  EXPECT_EQ(t.GetPath<int>("a.b.c"), 3);
  // A missing step in the middle ends the walk with nil, where plain Lua would raise an error for
  // indexing nil.
  EXPECT_TRUE(t.GetPath("a.x.c").IsNil());
  EXPECT_EQ(t.Call<int>("f", 6, 7), 42);
  try {
    t.Call("a");
    FAIL();
  } catch (const Lua::Error& e) {
    EXPECT_EQ(e.Message(), "field 'a' is not a function (a table value)");
  }
  std::map<std::string, std::string> seen;
  // Lua gives no fixed iteration order, so the pairs are gathered in a sorted map. The integer
  // keys 1 and 2 become the strings "1" and "2".
  for (const auto& [k, v] : t) seen[k.As<std::string>()] = v.TypeName();
  EXPECT_EQ(seen, (std::map<std::string, std::string>{{"1", "integer"}, {"2", "integer"}, {"a", "table"}, {"f", "function"}}));
  Lua::Table empty = s.NewTable();
  EXPECT_EQ(empty.begin(), empty.end());
  Lua::Table nil;
  // A handle without a table can be iterated as an empty range, but reading a field from it
  // throws.
  EXPECT_EQ(nil.begin(), nil.end());
  EXPECT_THROW(nil.Get("x"), Lua::Error);
  EXPECT_EQ(lua_gettop(s.L()), 0);
}

TEST(LuaFunction, ResultForms) {
  Lua::State s;
  // Returns its arguments unchanged, so each call below shows what the requested result type makes
  // of a known list of results.
  auto f = s.DoString("return function(...) return ... end")[0].As<Lua::Function>();
  EXPECT_TRUE(f.Call().IsNil());
  // With the default result type, only the first of several results is kept.
  EXPECT_EQ(f.Call(1, "two").As<int>(), 1);
  auto all = f.Call<std::vector<Value>>(1, "two", 3.5);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2].As<double>(), 3.5);
  f.Call<void>(1);
  auto [i, str] = f.Call<std::tuple<int, std::string>>(5, "s");
  EXPECT_EQ(i, 5);
  EXPECT_EQ(str, "s");
  EXPECT_EQ(f.Call<std::optional<int>>(), std::nullopt);
  // The arguments come as a list built at run time. The trailing nil still counts, so three
  // results return.
  auto listed = f.CallList<std::vector<Value>>({Value(1), Value("x"), Value()});
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[1].As<std::string>(), "x");
  EXPECT_TRUE(listed[2].IsNil());
  EXPECT_TRUE(f.CallList({}).IsNil());
  EXPECT_THROW(Lua::Function().Call(), Lua::Error);
  try {
    Lua::Value(Lua::Function()).As<Lua::Function>().Call();
    FAIL();
  } catch (const Lua::Error& e) {
    EXPECT_NE(std::string(e.what()).find("empty"), std::string::npos);
  }
  // Converting nil to a Function succeeds; the error comes only when it is called.
  auto nilFn = s.DoString("return nil")[0].As<Lua::Function>();
  EXPECT_THROW(nilFn.Call(), Lua::Error);
  EXPECT_EQ(lua_gettop(s.L()), 0);
}

// Counts destructor runs. A Lua error that jumped over a C++ frame without unwinding it would
// leave the count too low.
struct Guard {
  explicit Guard(int& c) : count(c) {}
  ~Guard() { ++count; }
  int& count;
};
int destructed = 0;

TEST(LuaErrors, LuaErrorReachesCppWithTracebackAfterDestructorsRan) {
  destructed = 0;
  Lua::Namespace("ErrTest")
      .Function("through", [](Lua::Function f) {
        Guard g(destructed);
        f.Call<void>();  // throws Lua::Error, which unwinds this frame
      })
      .Function("check", [](lua_State* L) -> double {
        Guard g(destructed);
        return Lua::Stack<int>::Check(L, 1);  // raises a Lua error for a string
      });
  Lua::State s;
  try {
    // The leading '@' marks the chunk name as a file name, so positions read "errors.lua:1:".
    // `deepest` fails on the first line and is called from the second.
    s.DoString("local function deepest() error('inner failure') end\n"
               "ErrTest.through(function() deepest() end)",
               "@errors.lua");
    FAIL();
  } catch (const Lua::Error& e) {
    EXPECT_NE(e.Message().find("errors.lua:1: inner failure"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("deepest"), std::string::npos) << e.what();
  }
  // One guard per call: 1 after the exception passed through `through`, 2 after `check` refused a
  // string, 3 after `check` returned normally.
  EXPECT_EQ(destructed, 1);
  EXPECT_THROW(s.DoString("ErrTest.check('nope')"), Lua::Error);
  EXPECT_EQ(destructed, 2);
  EXPECT_EQ(s.DoString("return ErrTest.check(4)")[0].As<int>(), 4);
  EXPECT_EQ(destructed, 3);
}

TEST(LuaErrors, CppExceptionsBecomeLuaErrors) {
  Lua::Namespace("ErrTest")
      .Function("fail", []() -> int { throw std::runtime_error("kaput"); })
      .Function("odd", [] { throw 42; })
      .Function("luaError", [](const std::string& text) { throw Lua::Error(text); });
  Lua::State s;
  auto r = s.DoString("local ok, e = pcall(ErrTest.fail) local ok2, e2 = pcall(ErrTest.odd) return ok, e, ok2, e2");
  EXPECT_FALSE(r[0].As<bool>());
  // The text of what() becomes the Lua error value. A thrown int has no text, so a fixed message
  // stands in for it.
  EXPECT_EQ(r[1].As<std::string>(), "kaput");
  EXPECT_FALSE(r[2].As<bool>());
  EXPECT_EQ(r[3].As<std::string>(), "unknown C++ exception");
  try {
    s.DoString("ErrTest.luaError('from C++')");
    FAIL();
  } catch (const Lua::Error& e) {
    EXPECT_EQ(e.Message(), "from C++");
  }
}

}  // namespace
