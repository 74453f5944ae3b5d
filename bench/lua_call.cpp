// Calls through the Lua binding against the raw Lua C API doing the same work, in one run:
//   framework -> Lua: Function::Call<double>(a, b) of a Lua function adding two numbers, against
//     lua_rawgeti + two lua_pushnumber + lua_pcall + lua_tonumber on the same function;
//   Lua -> framework: obj:Add(i, 2) on a class registered with Lua::Class, against the same call
//     on a userdata whose metatable holds a hand-written lua_CFunction; once for a class with
//     methods only (its __index is a plain table) and once for a class that also has properties
//     (its __index is a C function).
// Prints our time over the baseline's for each pair.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <string>

#include "RatioReporter.h"
#include "platform/lua/Class.h"
#include "platform/lua/State.h"

namespace {

constexpr int kLuaLoop = 1000;  // calls made from Lua per benchmark iteration

struct Accumulator {
  double total = 0;
  double Add(double a, double b) {
    total += a;
    return a + b;
  }
};
struct Described : Accumulator {
  std::string label = "x";
};

// The hand-written binding of Accumulator::Add.
int RawAdd(lua_State* L) {
  auto* acc = static_cast<Accumulator*>(lua_touserdata(L, 1));
  if (!acc) return luaL_typeerror(L, 1, "Accumulator");
  const double a = luaL_checknumber(L, 2);
  const double b = luaL_checknumber(L, 3);
  lua_pushnumber(L, acc->Add(a, b));
  return 1;
}

struct Bench {
  Bench() {
    Lua::Class<Accumulator>("Bench.Accumulator").Method("Add", &Accumulator::Add);
    Lua::Class<Described>("Bench.Described")
        .Method("Add", &Described::Add)
        .Property("label", [](const Described& d) { return d.label; });
    state = std::make_unique<Lua::State>();
    lua_State* L = state->L();
    add = state->DoString("return function(a, b) return a + b end")[0].As<Lua::Function>();
    add.Push(L);
    addRef = luaL_ref(L, LUA_REGISTRYINDEX);
    loop = state->DoString("return function(obj, n) local s = 0 for i = 1, n do s = s + obj:Add(i, 2) end return s end")[0]
               .As<Lua::Function>();
    // The raw object: an Accumulator in a full userdata whose __index table holds RawAdd.
    auto* box = static_cast<Accumulator*>(lua_newuserdatauv(L, sizeof(Accumulator), 0));
    new (box) Accumulator();
    lua_newtable(L);
    lua_newtable(L);
    lua_pushcfunction(L, RawAdd);
    lua_setfield(L, -2, "Add");
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    rawObject = luaL_ref(L, LUA_REGISTRYINDEX);
    state->Global("bound", &bound);
    state->Global("described", &described);
  }

  // Runs the Lua loop on the object in the registry slot / global, outside any measurement.
  void RunLoop(int objectRef) {
    lua_State* L = state->L();
    loop.Push(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, objectRef);
    lua_pushinteger(L, kLuaLoop);
    if (lua_pcall(L, 2, 1, 0) != LUA_OK) throw std::runtime_error(lua_tostring(L, -1));
    lua_pop(L, 1);
  }
  void RunLoop(const char* global) {
    lua_State* L = state->L();
    loop.Push(L);
    lua_getglobal(L, global);
    lua_pushinteger(L, kLuaLoop);
    if (lua_pcall(L, 2, 1, 0) != LUA_OK) throw std::runtime_error(lua_tostring(L, -1));
    lua_pop(L, 1);
  }

  std::unique_ptr<Lua::State> state;
  Lua::Function add, loop;
  int addRef = LUA_NOREF;
  int rawObject = LUA_NOREF;
  Accumulator bound;
  Described described;
};

Bench& B() {
  static Bench b;
  return b;
}

void BM_Binding_FunctionCall(benchmark::State& st) {
  auto& b = B();
  double x = 0;
  for (auto _ : st) {
    x = b.add.Call<double>(x, 1.0);
    benchmark::DoNotOptimize(x);
  }
}

void BM_Raw_pcall(benchmark::State& st) {
  auto& b = B();
  lua_State* L = b.state->L();
  double x = 0;
  for (auto _ : st) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, b.addRef);
    lua_pushnumber(L, x);
    lua_pushnumber(L, 1.0);
    if (lua_pcall(L, 2, 1, 0) != LUA_OK) st.SkipWithError("pcall failed");
    x = lua_tonumber(L, -1);
    lua_pop(L, 1);
    benchmark::DoNotOptimize(x);
  }
}

void BM_Binding_MethodCall(benchmark::State& st) {
  for (auto _ : st) B().RunLoop("bound");
}

void BM_Binding_MethodCallWithProperties(benchmark::State& st) {
  for (auto _ : st) B().RunLoop("described");
}

void BM_Raw_CFunction(benchmark::State& st) {
  for (auto _ : st) B().RunLoop(B().rawObject);
}

}  // namespace

BENCHMARK(BM_Binding_FunctionCall);
BENCHMARK(BM_Raw_pcall);
BENCHMARK(BM_Binding_MethodCall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Binding_MethodCallWithProperties)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Raw_CFunction)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("framework -> Lua call vs raw lua_pcall", "BM_Binding_FunctionCall", "BM_Raw_pcall");
  reporter.PrintRatio("Lua -> framework method call vs raw lua_CFunction", "BM_Binding_MethodCall", "BM_Raw_CFunction");
  reporter.PrintRatio("Lua -> framework method call (class with properties) vs raw lua_CFunction",
                      "BM_Binding_MethodCallWithProperties", "BM_Raw_CFunction");
  benchmark::Shutdown();
  return 0;
}
