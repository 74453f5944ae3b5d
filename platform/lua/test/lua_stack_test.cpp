/*
 * Checks the conversions between C++ types and Lua values in both directions: pushed and read
 * back, read as call results, read from standalone Values and read as arguments of bound
 * functions. Most round trips go through a Lua function that returns its arguments, so a value is
 * pushed as one type and popped as the same type. The failure tests pin the exact wording, since
 * script authors see that text, and make sure that a failed read throws and does not yield a
 * made-up value. Callbacks are also followed past the disposal of their environment.
 */
#include "platform/lua/Stack.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/EngineLog.h"
#include "platform/lua/Class.h"
#include "platform/lua/State.h"
#include "platform/lua/test/support/LuaTestUtil.h"

namespace {

using Lua::Value;

// The values have gaps, so a conversion that used the position of an enumerator instead of its
// number would be noticed.
enum class Color { Red = 1, Green = 2, Blue = 40 };

class LuaStack : public ::testing::Test {
 protected:
  // `id` is declared after `s`, so the state exists when this body runs and the handle is released
  // before the state closes.
  LuaStack() { id = s.DoString("return function(...) return ... end")[0].As<Lua::Function>(); }

  // Through Lua and back: pushed as T, read as T.
  template <class T>
  T RoundTrip(const T& v) {
    return id.Call<T>(v);
  }

  std::string ErrorOf(const std::string& code) { return LuaTest::ErrorOf(s, code); }

  Lua::State s;
  Lua::Function id;
};

TEST_F(LuaStack, ScalarsRoundTrip) {
  EXPECT_EQ(RoundTrip(true), true);
  EXPECT_EQ(RoundTrip(false), false);
  // The smallest and largest values of the narrow types are used because a range check that is off
  // by one fails there first.
  EXPECT_EQ(RoundTrip<int8_t>(-128), -128);
  EXPECT_EQ(RoundTrip<int8_t>(127), 127);
  EXPECT_EQ(RoundTrip<uint8_t>(255), 255);
  EXPECT_EQ(RoundTrip<int16_t>(-32768), -32768);
  EXPECT_EQ(RoundTrip<uint16_t>(65535), 65535);
  EXPECT_EQ(RoundTrip(std::numeric_limits<int32_t>::min()), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(RoundTrip(std::numeric_limits<uint32_t>::max()), std::numeric_limits<uint32_t>::max());
  EXPECT_EQ(RoundTrip(std::numeric_limits<int64_t>::min()), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(RoundTrip(std::numeric_limits<int64_t>::max()), std::numeric_limits<int64_t>::max());
  // Beyond the integer range an unsigned 64-bit value travels as an (exact here) float.
  const uint64_t big = (uint64_t{1} << 63) + 4096;
  // Doubles between 2^63 and 2^64 are 2048 apart. 4096 is a multiple of that, so this value
  // survives the trip; 2^63 + 1 would not.
  EXPECT_EQ(RoundTrip(big), big);
  EXPECT_EQ(RoundTrip(1.5f), 1.5f);
  EXPECT_EQ(RoundTrip(0.1), 0.1);
  EXPECT_EQ(RoundTrip(Color::Blue), Color::Blue);
  // An enum travels as its underlying number, so Lua and int readers see 2.
  EXPECT_EQ(id.Call<int>(Color::Green), 2);
}

TEST_F(LuaStack, StringsRoundTrip) {
  EXPECT_EQ(RoundTrip(std::string()), "");
  // The length is passed explicitly; without it the constructor would stop at the NUL and keep
  // only "a". Strings must therefore travel by length, not up to a terminator.
  const std::string withNul("a\0b", 3);
  EXPECT_EQ(RoundTrip(withNul), withNul);
  EXPECT_EQ(id.Call<std::string>("literal"), "literal");
  EXPECT_EQ(id.Call<std::string>(std::string_view("view")), "view");
  const char* none = nullptr;
  // A null C string has no text to push and becomes nil.
  EXPECT_TRUE(id.Call(none).IsNil());
  // Numbers read as strings the way Lua writes them.
  EXPECT_EQ(id.Call<std::string>(12), "12");
  EXPECT_EQ(id.Call<std::string>(2.0), "2.0");
}

TEST_F(LuaStack, ContainersRoundTrip) {
  EXPECT_EQ(RoundTrip(std::optional<int>()), std::nullopt);
  EXPECT_EQ(RoundTrip(std::optional<int>(5)), 5);
  EXPECT_EQ(RoundTrip(std::vector<int>{3, 1, 2}), (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(RoundTrip(std::vector<std::string>{}), std::vector<std::string>{});
  EXPECT_EQ(RoundTrip(std::vector<bool>{true, false}), (std::vector<bool>{true, false}));
  // The empty vector in the middle must come back as an empty element and neither end the outer
  // list nor vanish from it.
  EXPECT_EQ(RoundTrip(std::vector<std::vector<int>>{{1}, {}, {2, 3}}), (std::vector<std::vector<int>>{{1}, {}, {2, 3}}));
  const std::map<std::string, int> m{{"a", 1}, {"b", 2}};
  EXPECT_EQ(RoundTrip(m), m);
  // Keys 1 and -7 show that integer keys are kept as they are and need not form a sequence.
  const std::unordered_map<int, std::string> u{{1, "x"}, {-7, "y"}};
  EXPECT_EQ(RoundTrip(u), u);
  const std::map<std::string, std::vector<double>> nested{{"k", {0.5, 1.5}}};
  EXPECT_EQ(RoundTrip(nested), nested);
  // A vector reaches Lua as a sequence.
  s.Global("seq", std::vector<int>{4, 5, 6});
  // Index 2 picks the third result, seq[3], which is the last element because Lua counts from 1.
  EXPECT_EQ(s.DoString("return #seq, seq[1], seq[3]")[2].As<int>(), 6);
}

TEST_F(LuaStack, ReferencesRoundTrip) {
  auto t = s.NewTable();
  t.Set("k", 9);
  // Equality here is identity: the same table must return, not a copy with equal fields.
  EXPECT_EQ(RoundTrip(t), t);
  auto f = s.Global<Lua::Function>("print");
  EXPECT_EQ(RoundTrip(f), f);
  const Value v(std::string("text"));
  EXPECT_EQ(RoundTrip(v), v);
  const Value tv(t);
  EXPECT_EQ(RoundTrip(tv), tv);
  // An empty handle is pushed as nil, and nil reads back as an empty handle.
  EXPECT_TRUE(RoundTrip(Lua::Table()).IsNil());
  int marker = 0;
  // Only the address travels; nothing is read through the pointer.
  EXPECT_EQ(RoundTrip(static_cast<void*>(&marker)), &marker);
}

TEST_F(LuaStack, CallbacksRoundTrip) {
  // A Lua function as a std::function, and a std::function as a Lua function.
  auto add = s.DoString("return function(a, b) return a + b end")[0].As<std::function<int(int, int)>>();
  EXPECT_EQ(add(2, 3), 5);
  std::function<std::string(std::string)> shout = [](std::string x) { return x + "!"; };
  // The C++ callable is pushed as a Lua function and read back as a new std::function, so calling
  // `back` goes from C++ through Lua into the lambda.
  auto back = RoundTrip(shout);
  EXPECT_EQ(back("hey"), "hey!");
  s.Global("shout", shout);
  EXPECT_EQ(s.DoString("return shout('lua')")[0].As<std::string>(), "lua!");
  // An empty std::function stays empty on its way through Lua, so callers can still test it before
  // calling.
  EXPECT_FALSE(RoundTrip(std::function<void()>()));
}

TEST(LuaCallbacks, ACallbackOfADisposedEnvironmentIsAbsentForEveryResultType) {
  // Held by framework code across a soft restart: never called, the result type's empty value,
  // and one warning for all of them (no component step runs here).
  Lua::State env;
  // Counts real calls. Only `b` and `n` run before the disposal, so the count must be 2.
  env.DoString("CALLS = 0");
  auto v = env.DoString("return function() CALLS = CALLS + 1 end")[0].As<std::function<void(int)>>();
  auto b = env.DoString("return function() CALLS = CALLS + 1 return true end")[0].As<std::function<bool()>>();
  auto n = env.DoString("return function() CALLS = CALLS + 1 return 7 end")[0].As<std::function<int64_t(std::string)>>();
  auto t = env.DoString("return function() CALLS = CALLS + 1 return 'x' end")[0].As<std::function<std::string()>>();
  auto any = env.DoString("return function() CALLS = CALLS + 1 return {} end")[0].As<std::function<Value()>>();
  EXPECT_TRUE(b());
  EXPECT_EQ(n("a"), 7);
  EXPECT_EQ(env.Global<int>("CALLS"), 2);
  // The std::function objects outlive the environment. From here on the results tell whether Lua
  // ran: true, 7 and 'x' would mean it did, while false, 0 and "" are the empty values.
  env.Dispose();
  // Created after the disposal, so it records only what the calls below log.
  Engine::LogCapture log;
  for (int round = 0; round < 3; ++round) {
    v(1);
    EXPECT_FALSE(b());
    EXPECT_EQ(n("a"), 0);
    EXPECT_EQ(t(), "");
    EXPECT_TRUE(any().IsNil());
  }
  // Five callbacks in three rounds make 15 calls, yet one warning covers them all. The entry total
  // below also rules out messages of another kind.
  EXPECT_EQ(log.Count("A framework callback holds a Lua value of a disposed Lua environment; it is treated as absent",
                      Engine::LogType::Warning),
            1);
  EXPECT_EQ(log.Entries().size(), 1u);
}

TEST_F(LuaStack, ResultsOfTheWrongTypeThrow) {
  auto f = s.DoString("return function() return 'x', 2 end")[0].As<Lua::Function>();
  try {
    // The function returns 'x' first, and a single result type reads only that one; the tuple of
    // string and int below takes both.
    f.Call<int>();
    FAIL();
  } catch (const Lua::Error& e) {
    EXPECT_EQ(e.Message(), "Lua result: integer expected, got string");
  }
  EXPECT_THROW((f.Call<std::tuple<int, int>>()), Lua::Error);
  auto [a, b] = f.Call<std::tuple<std::string, int>>();
  EXPECT_EQ(a, "x");
  EXPECT_EQ(b, 2);
  EXPECT_THROW(id.Call<std::vector<int>>(std::vector<std::string>{"a"}), Lua::Error);
  // 200 is a valid integer but above 127, so it must be refused rather than wrapped to a negative
  // number.
  EXPECT_THROW(id.Call<int8_t>(200), Lua::Error);
  EXPECT_EQ(lua_gettop(s.L()), 0);  // failed reads leave the stack as it was
}

TEST(LuaValue, ConversionsAndTheirErrors) {
  // One string holds either kind of outcome, so successes and failures share a table. 2.0 converts
  // because it has no fraction, 2.5 does not, and the string "12" is refused although it looks
  // like a number.
  struct Case {
    Value value;
    std::string asInt;  // the integer, or the error text
  };
  const Case cases[] = {
      {Value(7), "7"},
      {Value(2.0), "2"},
      {Value(2.5), "number has no integer representation"},
      {Value("12"), "integer expected, got string"},
      {Value(true), "integer expected, got boolean"},
      {Value(), "integer expected, got nil"},
  };
  for (const auto& c : cases) {
    // Receives the converted number or the error text, whichever the conversion produces.
    std::string got;
    try {
      got = std::to_string(c.value.As<int>());
    } catch (const Lua::Error& e) {
      got = e.what();
    }
    EXPECT_EQ(got, c.asInt);
  }
  EXPECT_EQ(Value(1).As<double>(), 1.0);
  EXPECT_EQ(Value(0.1).As<std::string>(), "0.1");
  // A float keeps its ".0" as text, so it stays distinguishable from the integer 3.
  EXPECT_EQ(Value(3.0).As<std::string>(), "3.0");
  EXPECT_EQ(Value(-4).As<std::string>(), "-4");
  EXPECT_THROW(Value(300).As<int8_t>(), Lua::Error);
  EXPECT_THROW(Value(-1).As<uint32_t>(), Lua::Error);
  EXPECT_EQ(Value().As<std::optional<int>>(), std::nullopt);
  EXPECT_EQ(Value(4).As<std::optional<int>>(), 4);
  EXPECT_EQ(Value(2).As<Color>(), Color::Green);
  EXPECT_TRUE(Value(1).Is<int>());
  EXPECT_FALSE(Value("a").Is<bool>());
  // nil is accepted as an empty Table, but a value of another type is an error.
  EXPECT_TRUE(Value().As<Lua::Table>().IsNil());
  EXPECT_THROW(Value(1).As<Lua::Table>(), Lua::Error);
  // Conversions that need an environment fail plainly for values that have none.
  EXPECT_THROW(Value(1).As<std::vector<int>>(), Lua::Error);
  // nil becomes an empty callback, which needs no environment.
  EXPECT_FALSE(Value().As<std::function<void()>>());
  // Value equality also compares the number kind: integer 1 differs from float 1.0, although Lua's
  // own == calls them equal.
  EXPECT_NE(Value(1), Value(1.0));
  EXPECT_EQ(Value("a"), Value(std::string("a")));
}

TEST(LuaValue, TablesConvertToContainers) {
  Lua::State s;
  Value v = s.DoString("return {1, 2, 3}")[0];
  EXPECT_EQ(v.GetType(), Value::Type::Table);
  EXPECT_EQ(v.As<std::vector<int>>(), (std::vector<int>{1, 2, 3}));
  // The keys of this table are the integers 1 to 3, and a map with string keys does not convert
  // them.
  EXPECT_THROW((v.As<std::map<std::string, int>>()), Lua::Error);
  // A standard file handle serves as a userdata that needs no binding of our own.
  Value u = s.DoString("return io.stdout")[0];
  EXPECT_EQ(u.GetType(), Value::Type::Userdata);
  EXPECT_EQ(s.DoString("return coroutine.create(print)")[0].GetType(), Value::Type::Thread);
  EXPECT_EQ(lua_gettop(s.L()), 0);
}

// Argument errors name the argument, the expected and the actual type.
class LuaArguments : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Lua::Namespace("ArgTest")
        .Function("f", [](int, const std::string&) {})
        .Function("small", [](int8_t) {})
        .Function("list", [](const std::vector<int>&) {})
        .Function("dict", [](const std::map<std::string, int>&) {})
        .Function("flag", [](bool) {})
        .Function("view", [](std::string_view s, const char* c) { return std::string(s) + c; })
        .Function("opt", [](std::optional<int> a) { return a.value_or(-1); })
        .Function("tab", [](Lua::Table t) { return t.IsNil(); })
        .Function("fn", [](Lua::Function f) { return f.IsNil(); })
        .Function("color", [](Color c) { return static_cast<int>(c); });
  }
  // The call runs inside a Lua function under pcall, so an argument error comes back as a value
  // and not as a C++ exception. "(no error)" matches none of the expected texts, so a call that
  // wrongly succeeds fails the test.
  std::string ErrorOf(const std::string& call) {
    auto r = s.DoString("return pcall(function() " + call + " end)");
    if (r[0].As<bool>()) return "(no error)";
    return r[1].As<std::string>();
  }
  Lua::State s;
};

TEST_F(LuaArguments, ErrorsNameIndexExpectedAndActualType) {
  // Each wrong type sits at a chosen place: an argument, a list element or a map field or key.
  // With no arguments the first one is reported, as "no value" rather than nil. In the dict case
  // only 'b' is invalid, so the order in which Lua visits the fields does not matter.
  const std::pair<std::string, std::string> cases[] = {
      {"ArgTest.f('x', 's')", "bad argument #1 to 'f' (integer expected, got string)"},
      {"ArgTest.f(1.5, 's')", "bad argument #1 to 'f' (number has no integer representation)"},
      {"ArgTest.f(1, {})", "bad argument #2 to 'f' (string expected, got table)"},
      {"ArgTest.f()", "bad argument #1 to 'f' (integer expected, got no value)"},
      {"ArgTest.small(300)", "bad argument #1 to 'small' (integer out of range)"},
      {"ArgTest.list({1, 'a'})", "bad argument #1 to 'list' (element 2: integer expected, got string)"},
      {"ArgTest.list(5)", "bad argument #1 to 'list' ({integer} expected, got number)"},
      {"ArgTest.dict({a = 1, b = 'x'})", "bad argument #1 to 'dict' (field 'b': integer expected, got string)"},
      {"ArgTest.dict({[1] = 2})", "bad argument #1 to 'dict' (key: string expected, got number)"},
      {"ArgTest.flag(1)", "bad argument #1 to 'flag' (boolean expected, got number)"},
      {"ArgTest.view('a', io.stdout)", "bad argument #2 to 'view' (string expected, got FILE*)"},
      {"ArgTest.tab(1)", "bad argument #1 to 'tab' (table expected, got number)"},
      {"ArgTest.fn('f')", "bad argument #1 to 'fn' (function expected, got string)"},
      {"ArgTest.opt('z')", "bad argument #1 to 'opt' (integer expected, got string)"},
  };
  for (const auto& [call, expected] : cases) {
    const std::string e = ErrorOf(call);
    // Searches for the text instead of comparing whole strings, which leaves room for a source
    // position in front of it.
    EXPECT_NE(e.find(expected), std::string::npos) << call << " -> " << e;
  }
}

TEST_F(LuaArguments, AcceptedForms) {
  auto r = s.DoString("return ArgTest.view('ab', 'c'), ArgTest.opt(), ArgTest.opt(nil), ArgTest.opt(3),"
                      " ArgTest.tab(nil), ArgTest.fn(), ArgTest.color(40), ArgTest.view(1, 2)");
  EXPECT_EQ(r[0].As<std::string>(), "abc");
  // A missing argument and an explicit nil both leave the optional empty, so each gives the
  // fallback -1.
  EXPECT_EQ(r[1].As<int>(), -1);
  EXPECT_EQ(r[2].As<int>(), -1);
  EXPECT_EQ(r[3].As<int>(), 3);
  // nil and a missing argument are likewise accepted for a Table and a Function, which arrive as
  // empty handles.
  EXPECT_TRUE(r[4].As<bool>());
  EXPECT_TRUE(r[5].As<bool>());
  EXPECT_EQ(r[6].As<int>(), 40);
  // The numbers 1 and 2 are read as the strings "1" and "2" and joined, not added.
  EXPECT_EQ(r[7].As<std::string>(), "12");
}

}  // namespace
