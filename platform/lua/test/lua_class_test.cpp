/*
 * Tests how C++ classes, functions and enums appear in Lua: construction, overloads, properties,
 * inheritance, ownership, callbacks and the text description of what is registered. The `LuaClass`
 * suite registers its types once and gives each test a new `Lua::State`, so Lua globals start
 * afresh while C++ statics and the global objects keep their changes. The `LuaClassRegistry` tests
 * open their own environments, to check registration after opening and separation between
 * environments. `EnumsAndDescribe` also expects `Test.Late`, which the two tests before it
 * register.
 */
#include "platform/lua/Class.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/EngineLog.h"
#include "platform/lua/State.h"
#include "platform/lua/test/support/LuaTestUtil.h"

namespace {

using Lua::Value;

// The value type of the suite, passed to Lua by copy. It offers one member for each kind of
// binding: overloaded constructors, methods, a getter and setter pair, plain fields and statics.
struct Counter {
  Counter() = default;
  explicit Counter(int v) : value(v) {}
  Counter(int v, std::string l) : value(v), label(std::move(l)) {}

  int Add(int n, int times) { return value += n * times; }
  std::string GetLabel() const { return label; }
  void SetLabel(std::string l) { label = std::move(l); }

  int value = 0;
  std::string label;
  // Being const, it must be bound read-only. It also deletes assignment, so a Counter can be
  // copied by construction but not assigned over.
  const int id = 7;
  static inline int Total = 0;
  static inline int settable = 0;
};

// Polymorphic, so the real type behind an `Animal*` can be found at run time. `Describe` calls
// `Speak` virtually and so shows which override is reached.
struct Animal {
  virtual ~Animal() = default;
  virtual std::string Speak() const { return "..."; }
  std::string Describe() const { return name + " says " + Speak(); }
  std::string name = "animal";
};
struct Dog : Animal {
  std::string Speak() const override { return "woof"; }
  // Exists on Dog alone, so a successful call from Lua proves that the object arrived there as a
  // Dog.
  int Fetch() { return ++fetched; }
  int fetched = 0;
};
struct Cat : Animal {  // not registered: reaches Lua as an Animal
  std::string Speak() const override { return "meow"; }
};

// Counts live objects to make ownership visible. Copy construction is not counted though
// destruction is, so tests hand it over by pointer or `shared_ptr`, never by value.
struct Session {
  static inline int alive = 0;
  Session() { ++alive; }
  ~Session() { --alive; }
  int Ping() const { return 1; }
};

// One object at a fixed address, which lets the tests compare identity. Its `calls` outlives any
// single environment.
struct Service {
  static Service* Instance() {
    static Service s;
    return &s;
  }
  int calls = 0;
};

// A plain Lua C function: the stack size is read before the result is pushed, so it equals the
// number of arguments, self included.
int RawTop(lua_State* L) {
  lua_pushinteger(L, lua_gettop(L));
  return 1;
}

// Shared by all tests in the process, and changes made through Lua, such as a new name or fetch
// count, stay.
Dog keeperDog;
Cat keeperCat;
// Outlives the fixture and its environment, which is what lets `CallbacksBothWays` call it after
// disposal.
std::function<int(int)> storedCallback;

class LuaClass : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, while every test builds its own `s`; the
  // registrations must therefore reach environments opened afterwards.
  static void SetUpTestSuite() {
    Lua::Class<Counter>("Test.Counter")
        .Constructor<>()
        .Constructor<int, std::string>()
        .Method("Add", &Counter::Add, Lua::Defaults(1))
        .Method("Scale", [](Counter& c, int f) { return c.value *= f; })
        .Method("Scale", [](Counter& c, int f, int g) { return c.value *= f * g; })
        .Method("Put", [](Counter&, int) { return std::string("int"); })
        .Method("Put", [](Counter&, const std::string&) { return std::string("string"); })
        .Method("Rename", [](Counter& c, const std::string& l) { c.label = l; }, Lua::Defaults(std::string("none")))
        .Method("Multi", [](const Counter& c, lua_State* L) -> Lua::Pushed {
          // The number returned must match the values pushed here, two in this case.
          lua_pushinteger(L, c.value);
          lua_pushliteral(L, "second");
          return {2};
        })
        .Method("Raw", &RawTop)
        .Property("Label", &Counter::GetLabel, &Counter::SetLabel)
        .Property("Doubled", [](const Counter& c) { return c.value * 2; })
        .Field("value", &Counter::value)
        .Field("id", &Counter::id)
        .StaticField("Total", &Counter::Total)
        .StaticProperty("Settable", [] { return Counter::settable; }, [](int v) { Counter::settable = v * 10; })
        .StaticMethod("Sum", [](int a, int b) { return a + b; })
        .MetaMethod("__add", [](const Counter& a, const Counter& b) { return Counter(a.value + b.value); })
        .MetaMethod("__eq", [](const Counter& a, const Counter& b) { return a.value == b.value; })
        .MetaMethod("__tostring", [](const Counter& c) { return "Counter(" + std::to_string(c.value) + ")"; });
    Lua::Class<Animal>("Zoo.Animal")
        .Method("Speak", &Animal::Speak)
        .Method("Describe", &Animal::Describe)
        .Field("name", &Animal::name);
    // Registers just what Dog adds; `name` and `Describe` have to come through the base.
    Lua::Class<Dog>("Zoo.Dog").Base<Animal>().Constructor<>().Method("Fetch", &Dog::Fetch);
    // Has no constructor for Lua, so sessions enter an environment only from C++, where the test
    // decides who owns them.
    Lua::Class<Session>("Zoo.Session").Method("Ping", &Session::Ping);
    Lua::Class<Service>("Zoo.Service").StaticProperty("Instance", &Service::Instance).Field("calls", &Service::calls);
    Lua::Namespace("Zoo")
        .Function("Loudest", [](const Animal* a) { return a ? a->Speak() : std::string("none"); })
        .Function("Rename", [](Animal& a, const std::string& n) { a.name = n; })
        .Function("Keeper", [](bool dog) -> Animal* { return dog ? static_cast<Animal*>(&keeperDog) : &keeperCat; })
        .Function("MakeCounter", [](int v) { return Counter(v); })
        .Function("Share", [](std::shared_ptr<Session> s) { return s ? s->Ping() + 1 : 0; })
        .Function("Store", [](std::function<int(int)> f) { storedCallback = std::move(f); })
        .Function("Callback", [] { return std::function<int(int)>([](int x) { return x * 3; }); })
        .Property("Answer", [] { return 42; });
  }

  // Returns the first result of the chunk, converted to `T`; tests that need several results call
  // `DoString` themselves.
  template <class T = Value>
  T Run(const std::string& code) {
    return s.DoString(code)[0].As<T>();
  }
  std::string ErrorOf(const std::string& code) { return LuaTest::ErrorOf(s, code); }

  Lua::State s;
};

TEST_F(LuaClass, ConstructorsMethodsAndDefaults) {
  // The default for `times` is 1, so this is 0 + 5 * 1.
  EXPECT_EQ(Run<int>("local c = Test.Counter() return c:Add(5)"), 5);
  // Starts from 2 and adds 5 * 3, giving 17, and shows that `New` works like calling the class.
  EXPECT_EQ(Run<int>("local c = Test.Counter.New(2, 'x') return c:Add(5, 3)"), 17);
  // An explicit nil takes the default just as a missing argument does: 0 + 4 * 1.
  EXPECT_EQ(Run<int>("local c = Test.Counter.New() return c:Add(4, nil)"), 4);
  EXPECT_EQ(Run<std::string>("local c = Test.Counter(1, 'a') c:Rename() return c.Label"), "none");
  EXPECT_EQ(Run<std::string>("local c = Test.Counter(1, 'a') c:Rename('b') return c.Label"), "b");
  EXPECT_EQ(Run<int>("return Test.Counter.Sum(2, 3)"), 5);
  auto r = s.DoString("local c = Test.Counter(9, '') return c:Multi()");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].As<int>(), 9);
  EXPECT_EQ(r[1].As<std::string>(), "second");
  EXPECT_EQ(Run<int>("local c = Test.Counter() return c:Raw(1, 2)"), 3);  // raw: sees self and both
  // The constructors take no arguments or an integer and a string, so a lone number matches
  // neither.
  EXPECT_NE(ErrorOf("Test.Counter(1)").find("no overload of 'New' takes the arguments (number)"), std::string::npos)
      << ErrorOf("Test.Counter(1)");
}

// The `Scale` overloads differ in argument count, 2 * 3 = 6 against 2 * 3 * 4 = 24, while the
// `Put` overloads can be told apart only by type.
TEST_F(LuaClass, OverloadsByCountThenType) {
  EXPECT_EQ(Run<int>("local c = Test.Counter(2, '') return c:Scale(3)"), 6);
  EXPECT_EQ(Run<int>("local c = Test.Counter(2, '') return c:Scale(3, 4)"), 24);
  EXPECT_EQ(Run<std::string>("return Test.Counter():Put(1)"), "int");
  EXPECT_EQ(Run<std::string>("return Test.Counter():Put('s')"), "string");
  // The method call passes the object itself, so the message lists `Test.Counter` before the
  // table.
  const std::string e = ErrorOf("Test.Counter():Put({})");
  EXPECT_NE(e.find("no overload of 'Put' takes the arguments (Test.Counter, table)"), std::string::npos) << e;
}

TEST_F(LuaClass, PropertiesFieldsAndStatics) {
  // The field write makes the value 4, and the computed property doubles it to 8.
  EXPECT_EQ(Run<int>("local c = Test.Counter(3, 'l') c.value = c.value + 1 return c.Doubled"), 8);
  EXPECT_EQ(Run<std::string>("local c = Test.Counter(3, 'l') c.Label = 'new' return c.Label"), "new");
  EXPECT_EQ(Run<int>("return Test.Counter().id"), 7);
  EXPECT_NE(ErrorOf("Test.Counter().id = 1").find("Test.Counter.id is read-only"), std::string::npos);
  EXPECT_NE(ErrorOf("Test.Counter().Doubled = 1").find("Test.Counter.Doubled is read-only"), std::string::npos);
  EXPECT_NE(ErrorOf("Test.Counter().value = 'x'").find("bad value for Test.Counter.value (integer expected, got string)"),
            std::string::npos);
  EXPECT_NE(ErrorOf("Test.Counter().nope = 1").find("Test.Counter has no member 'nope' to assign"), std::string::npos);
  // Reading an unknown member gives nil, whereas assigning to one, as above, raises an error.
  EXPECT_TRUE(Run("return Test.Counter().nope").IsNil());

  // Written from C++ and read in Lua, then the reverse, to show that both sides use the same
  // variable and not a copy.
  Counter::Total = 5;
  EXPECT_EQ(Run<int>("return Test.Counter.Total"), 5);
  s.DoString("Test.Counter.Total = 6");
  EXPECT_EQ(Counter::Total, 6);
  s.DoString("Test.Counter.Settable = 2");
  // The setter stores ten times its argument, so 20 proves that the assignment went through it.
  EXPECT_EQ(Counter::settable, 20);
  EXPECT_EQ(Run<int>("return Test.Counter.Settable"), 20);
  EXPECT_NE(ErrorOf("Test.Counter.Total = 'x'").find("bad value for Test.Counter.Total"), std::string::npos);
  EXPECT_EQ(Run<int>("return Zoo.Answer"), 42);
  EXPECT_NE(ErrorOf("Zoo.Answer = 1").find("Zoo.Answer is read-only"), std::string::npos);
}

TEST_F(LuaClass, ValuesArePushedAsCopiesOwnedByLua) {
  // `rawequal` skips `__eq` and compares identity, while `==` uses the bound comparison of values.
  // With a at 5 and b at 1, the sum prints as 6.
  auto r = s.DoString("local a = Zoo.MakeCounter(1) local b = Zoo.MakeCounter(1) a.value = 5 "
                      "return rawequal(a, b), a.value, b.value, a == Zoo.MakeCounter(5), tostring(a + b)");
  EXPECT_FALSE(r[0].As<bool>());
  EXPECT_EQ(r[1].As<int>(), 5);
  EXPECT_EQ(r[2].As<int>(), 1);
  EXPECT_TRUE(r[3].As<bool>());
  EXPECT_EQ(r[4].As<std::string>(), "Counter(6)");
  Counter original(3);
  s.Global("copy", original);
  // Changes the copy held by Lua: `original` stays at 3, and reading the global back as a value or
  // as a pointer gives 100.
  s.DoString("copy.value = 100");
  EXPECT_EQ(original.value, 3);
  EXPECT_EQ(s.Global<Counter>("copy").value, 100);
  EXPECT_EQ(s.Global<Counter*>("copy")->value, 100);
}

TEST_F(LuaClass, BaseMembersAndDynamicTypes) {
  EXPECT_EQ(Run<std::string>("local d = Zoo.Dog() d.name = 'rex' return d:Describe()"), "rex says woof");
  // Two calls on the same object return 2, so its state is kept between them.
  EXPECT_EQ(Run<int>("local d = Zoo.Dog() d:Fetch() return d:Fetch()"), 2);
  EXPECT_EQ(Run<std::string>("return Zoo.Loudest(Zoo.Dog())"), "woof");
  // A pointer parameter accepts nil and receives a null pointer; the reference parameter of
  // `Rename` refuses it at the end of this test.
  EXPECT_EQ(Run<std::string>("return Zoo.Loudest(nil)"), "none");
  // An Animal* that is a Dog reads as a Dog; an unregistered Cat as an Animal.
  const int fetched = Run<int>("return Zoo.Keeper(true):Fetch()");
  // Compared with the live counter and not with 1, because `keeperDog` keeps its count across
  // repeated runs. The call stands in its own statement because the order in which macro arguments
  // are evaluated is not fixed.
  EXPECT_EQ(fetched, keeperDog.fetched);
  EXPECT_GT(fetched, 0);
  // The pattern keeps only the leading letters, digits and dots, which drops whatever `tostring`
  // adds after the class name.
  EXPECT_EQ(Run<std::string>("return tostring(Zoo.Keeper(false)):match('^[%w.]+')"), "Zoo.Animal");
  // The object is bound as an Animal, yet the virtual call still reaches the Cat override.
  EXPECT_EQ(Run<std::string>("return Zoo.Keeper(false):Speak()"), "meow");
  s.DoString("Zoo.Rename(Zoo.Keeper(true), 'fido')");
  EXPECT_EQ(keeperDog.name, "fido");
  const std::string e = ErrorOf("Zoo.Rename(Test.Counter(), 'x')");
  EXPECT_NE(e.find("bad argument #1 to 'Rename' (Zoo.Animal expected, got Test.Counter)"), std::string::npos) << e;
  // Called with a dot, so the Counter takes the place of self and must be refused.
  const std::string self = ErrorOf("local d = Zoo.Dog() d.Fetch(Test.Counter())");
  EXPECT_NE(self.find("Zoo.Dog expected, got Test.Counter"), std::string::npos) << self;
  EXPECT_NE(ErrorOf("Zoo.Rename(nil, 'x')").find("Zoo.Animal expected, got nil"), std::string::npos);
}

TEST_F(LuaClass, PointersKeepIdentitySharedObjectsKeepLifetime) {
  // Each read pushes the same C++ pointer again, and Lua must get the identical userdata back.
  EXPECT_TRUE(Run<bool>("return rawequal(Zoo.Service.Instance, Zoo.Service.Instance)"));
  s.DoString("Zoo.Service.Instance.calls = 3");
  EXPECT_EQ(Service::Instance()->calls, 3);

  // The counts below are absolute, so no session may be left over from elsewhere.
  ASSERT_EQ(Session::alive, 0);
  s.Global("session", std::make_shared<Session>());
  EXPECT_EQ(Session::alive, 1);  // only Lua holds it now
  // `Ping` gives 1 and `Share` adds 1 to its own ping, so the sum is 1 + 2.
  EXPECT_EQ(Run<int>("return session:Ping() + Zoo.Share(session)"), 3);
  auto held = s.Global<std::shared_ptr<Session>>("session");
  // Removes Lua's share while `held` still has one; the object must survive the collection and die
  // on `reset`.
  s.DoString("session = nil collectgarbage() collectgarbage()");
  EXPECT_EQ(Session::alive, 1);  // C++ shares it
  held.reset();
  EXPECT_EQ(Session::alive, 0);
  // A shared parameter needs an owning box.
  auto raw = std::make_unique<Session>();
  s.Global("rawSession", raw.get());
  EXPECT_NE(ErrorOf("Zoo.Share(rawSession)").find("shared Zoo.Session expected"), std::string::npos);
  // Replaces the raw pointer in the environment, which outlives `raw`.
  s.Global("rawSession", nullptr);
  EXPECT_EQ(Run<int>("return Zoo.Share(nil)"), 0);
}

TEST_F(LuaClass, CallbacksBothWays) {
  // The function captures a Lua local, so the result 15 shows that the closure survives storage in
  // a `std::function`.
  s.DoString("local base = 10 Zoo.Store(function(x) return x + base end)");
  ASSERT_TRUE(storedCallback);
  EXPECT_EQ(storedCallback(5), 15);
  EXPECT_EQ(Run<int>("return Zoo.Callback()(7)"), 21);
  // Disposed while `storedCallback` still refers to a function of this environment.
  s.Dispose();
  // Its environment is gone: a callback of it is an absent one, not called, with one warning.
  Engine::LogCapture log;
  EXPECT_EQ(storedCallback(1), 0);
  EXPECT_EQ(storedCallback(2), 0);
  // Two calls were made but one warning is expected, so the report must not repeat per call.
  EXPECT_EQ(log.Count("holds a Lua value of a disposed Lua environment; it is treated as absent", Engine::LogType::Warning), 1);
  // The variable is global, so it is cleared to leave nothing behind for other tests.
  storedCallback = nullptr;
}

// One name is reserved by the binding and the other lacks the leading underscores. The last check
// shows that a type already registered cannot take a second name.
TEST_F(LuaClass, MetaMethodNamesManagedByTheBindingAreRefused) {
  EXPECT_THROW(Lua::Class<Counter>("Test.Counter").MetaMethod("__index", [](const Counter&) { return 1; }),
               std::invalid_argument);
  EXPECT_THROW(Lua::Class<Counter>("Test.Counter").MetaMethod("add", [](const Counter&) { return 1; }),
               std::invalid_argument);
  EXPECT_THROW(Lua::Class<Counter>("Other.Counter"), std::logic_error);
}

// Kept out of the suite's setup, so that a test can register it after an environment is already
// open.
struct Late {
  int Get() const { return 11; }
};

// `before` must be opened ahead of the registration; that order is the point of the test.
TEST(LuaClassRegistry, ClassesRegisteredLaterReachOpenEnvironments) {
  Lua::State before;
  Lua::Class<Late>("Test.Late").Constructor<>().Method("Get", &Late::Get);
  EXPECT_EQ(before.DoString("return Test.Late():Get()")[0].As<int>(), 11);
  Lua::State after;
  EXPECT_EQ(after.DoString("return Test.Late():Get()")[0].As<int>(), 11);
  // Members added to a class later reach it too.
  Lua::Class<Late>("Test.Late").Method("Twice", [](const Late& l) { return l.Get() * 2; });
  // Reopening the class under the same name extends it, and 11 * 2 is reached from the environment
  // opened first.
  EXPECT_EQ(before.DoString("return Test.Late():Twice()")[0].As<int>(), 22);
}

TEST(LuaClassRegistry, EnvironmentsDoNotShareTheirTablesOrObjects) {
  Lua::Class<Late>("Test.Late").Constructor<>().Method("Get", &Late::Get);
  Lua::State a, b;
  // Damages the class table and the method table in `a` alone; `b` must still find `Get` and see
  // no `extra`.
  a.DoString("Test.Late.extra = 1 getmetatable(Test.Late()).__index.Get = nil");
  EXPECT_TRUE(b.DoString("return Test.Late.extra")[0].IsNil());
  EXPECT_EQ(b.DoString("return Test.Late():Get()")[0].As<int>(), 11);
  Late shared;
  // The same C++ object may be given to both environments by pointer; what cannot cross is a Lua
  // value that belongs to one of them.
  a.Global("obj", &shared);
  b.Global("obj", &shared);
  auto inA = a.Global("obj");
  EXPECT_THROW(b.Global("copy", inA), Lua::Error);  // a userdata of `a` cannot enter `b`
  // The refused transfer must leave `b` usable and its own reference intact.
  EXPECT_EQ(b.DoString("return obj:Get()")[0].As<int>(), 11);
}

enum class Priority { Low = 0, Normal = 1, High = 2, Max = 3 };

TEST(LuaClassRegistry, EnumsAndDescribe) {
  Lua::Enum<Priority>("Test.Priority", {{"Low", 0}, {"Normal", 1}, {"High", 2}, {"Max", 3}});
  Lua::Namespace("Test.Queue").Function("Bump", [](Priority p) { return static_cast<Priority>(static_cast<int>(p) + 1); });
  Lua::State s;
  // Normal is 1, so `Bump` returns 2, which converts back to `High`.
  EXPECT_EQ(s.DoString("return Test.Queue.Bump(Test.Priority.Normal)")[0].As<Priority>(), Priority::High);
  EXPECT_EQ(s.DoString("return Test.Priority.Max")[0].As<int>(), 3);

  const std::string d = Lua::ClassRegistry::Describe();
  // Each expected text ends in a newline and members start with two spaces, so the end of the line
  // and the indentation are checked, but not the order of lines.
  for (const char* line : {"class Test.Late\n", "  constructor()\n", "  method Get() -> integer\n",
                           "functions Test.Queue\n", "  function Bump(Test.Priority) -> Test.Priority\n",
                           "enum Test.Priority\n", "  High = 2\n", "functions _G\n", "  function IsNull(...)\n"}) {
    EXPECT_NE(d.find(line), std::string::npos) << line << "\nin:\n" << d;
  }
}

// Covers the forms missing above: statics, defaults shown as `=default`, base classes after a
// colon, and the read-only mark for const fields and properties without a setter.
TEST_F(LuaClass, DescribeListsEveryKindOfMember) {
  const std::string d = Lua::ClassRegistry::Describe();
  for (const char* line :
       {"class Test.Counter\n", "  constructor(integer, string)\n", "  static method Sum(integer, integer) -> integer\n",
        "  static field Total: integer\n", "  static property Settable: integer\n",
        "  method Add(integer, integer=default) -> integer\n", "  method Scale(integer, integer) -> integer\n",
        "  property Label: string\n", "  property Doubled: integer (read-only)\n", "  field id: integer (read-only)\n",
        "  metamethod __add(Test.Counter, Test.Counter) -> Test.Counter\n", "class Zoo.Dog : Zoo.Animal\n",
        "  static property Instance: Zoo.Service (read-only)\n", "  property Answer: integer (read-only)\n"}) {
    EXPECT_NE(d.find(line), std::string::npos) << line << "\nin:\n" << d;
  }
}

}  // namespace
