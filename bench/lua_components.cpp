// One frame of 10,000 Lua-driven components (Halvorn::LuaBehaviour, called by the engine) and one
// frame of 10,000 dispatcher callbacks (scene-configured LuaBehaviour::LuaBehaviour components
// through BehaviourMessages), each against its baseline: a raw lua_pcall loop over the very same
// Lua functions with the same arguments (the components' own tables and functions, so both sides
// touch the same memory). The difference is our whole path: the engine's frame, the components'
// checks, the dispatcher's pass and the binding's call. Prints our time over the baseline's.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>
#include <vector>

#include "bench/RatioReporter.h"
#include "core/AppEntry.h"
#include "luaenv/BehaviourMessages.h"
#include "luaenv/LuaBehaviour.h"
#include "luaenv/LuaModule.h"
#include "luaenv/SceneLuaBehaviour.h"
#include "platform/android/AssetHelper.h"
#include "platform/engine/Application.h"
#include "platform/engine/FrameDriver.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/lua/EngineLua.h"

namespace {

constexpr int kCount = 10000;

// A class whose instances count their updates, and a scene set-up whose closure does the same.
constexpr const char* kMover = R"(
local Mover = {}
Mover.__index = Mover
function Mover.New() return setmetatable({n = 0}, Mover) end
function Mover:Update() self.n = self.n + 1 end
return Mover
)";
constexpr const char* kScene = R"(
return function(self) self.n = 0; self.Update = function() self.n = self.n + 1 end end
)";

Lua::State& Env() { return *Halvorn::LuaModule::Instance()._luaEnv; }

int RefOf(lua_State* L, const Lua::Ref& r) {
  r.Push(L);
  return luaL_ref(L, LUA_REGISTRYINDEX);
}

// An app entry whose switch lets the module loader read plain Lua sources.
struct PlainLuaApp : Halvorn::AppEntry {
  PlainLuaApp() { DebugPlainLua = true; }
  void GotoGame() override {}
  void FinishHotUpdate() override {}
  Engine::Component* RoutineHost() override { return nullptr; }
};

// Storage locations in a scratch folder, with the modules as plain Lua sources in the document
// folder, where the module loader finds them.
void Storage() {
  static PlainLuaApp app;
  Halvorn::AppEntry::SetCurrent(&app);
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / "halvorn-bench-lua-components";
  fs::create_directories(root / "packaged");
  fs::create_directories(root / "data" / "LuaPlain" / "bench");
  std::ofstream(root / "data" / "LuaPlain" / "bench" / "mover.lua") << kMover;
  std::ofstream(root / "data" / "LuaPlain" / "bench" / "scene.lua") << kScene;
  Android::AssetHelper::SetAssetsFolder((root / "packaged").string());
  Engine::Application::dataPath = (root / "packaged").string();
  Engine::Application::streamingAssetsPath = "jar:file://" + (root / "packaged").string() + "!/assets";
  Engine::Application::persistentDataPath = (root / "data").string();
}

// The scene of one pair of benchmarks, kept while both run: 10,000 components of one kind and the
// (function, argument) registry references the raw loop calls.
struct World {
  enum Kind { kDriven, kDispatched };
  Kind kind;
  std::unique_ptr<Engine::FrameDriver> driver;
  std::vector<std::pair<int, int>> calls;  // argument LUA_NOREF: none
};

World& Use(World::Kind kind) {
  static std::unique_ptr<World> world;
  if (world && world->kind == kind) return *world;
  static bool registered = [] {
    Storage();
    Lua::RegisterEngineLua();
    Halvorn::RegisterLuaBehaviourLua();
    LuaBehaviour::RegisterSceneLuaBehaviourLua();
    return true;
  }();
  (void)registered;
  world.reset();
  Engine::FrameDriver::Reset();
  Engine::Time::fixedDeltaTime = 0.f;  // no physics steps: only the per-frame calls
  Halvorn::LuaModule::ResetForTests();
  world = std::make_unique<World>(World{kind, std::make_unique<Engine::FrameDriver>(), {}});
  lua_State* L = Env().L();
  for (int i = 0; i < kCount; ++i) {
    auto go = Engine::GameObject::Create("bench");
    if (kind == World::kDriven) {
      auto* c = Halvorn::LuaBehaviour::AddLuaComponent(go.Get(), "Bench/Mover");
      world->calls.emplace_back(RefOf(L, c->LuaTable().Get<Lua::Function>("Update")), RefOf(L, c->LuaTable()));
    } else {
      go->SetActive(false);  // the module is set before the component wakes
      auto c = go->AddComponent<LuaBehaviour::LuaBehaviour>();
      c->behaviourName = "Bench/Scene";
      go->SetActive(true);
      world->calls.emplace_back(RefOf(L, c->luaTable.Get<Lua::Function>("Update")), LUA_NOREF);
    }
  }
  world->driver->Step(0.016);  // Start for all
  return *world;
}

void Frames(benchmark::State& state, World::Kind kind) {
  World& w = Use(kind);
  for (auto _ : state) w.driver->Step(0.016);
  if (kind == World::kDispatched && LuaBehaviour::BehaviourMessages::Instant().updateAction.Count() != kCount)
    state.SkipWithError("the callbacks are not registered");
  state.SetItemsProcessed(state.iterations() * kCount);
}

// A traceback handler below, then one lua_pcall per (function, argument), as a careful
// hand-written loop would do it.
void Raw(benchmark::State& state, World::Kind kind) {
  World& w = Use(kind);
  lua_State* L = Env().L();
  lua_getglobal(L, "debug");
  lua_getfield(L, -1, "traceback");
  lua_remove(L, -2);
  const int handler = lua_gettop(L);
  for (auto _ : state) {
    for (const auto& [fn, arg] : w.calls) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
      int nargs = 0;
      if (arg != LUA_NOREF) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, arg);
        nargs = 1;
      }
      if (lua_pcall(L, nargs, 0, handler) != LUA_OK) state.SkipWithError(lua_tostring(L, -1));
    }
  }
  lua_settop(L, handler - 1);
  state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_LuaBehaviour_Frame(benchmark::State& state) { Frames(state, World::kDriven); }
void BM_LuaBehaviour_Raw(benchmark::State& state) { Raw(state, World::kDriven); }
void BM_Dispatcher_Frame(benchmark::State& state) { Frames(state, World::kDispatched); }
void BM_Dispatcher_Raw(benchmark::State& state) { Raw(state, World::kDispatched); }

BENCHMARK(BM_LuaBehaviour_Frame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaBehaviour_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dispatcher_Frame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dispatcher_Raw)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("10,000 Lua-driven components vs raw lua_pcall", "BM_LuaBehaviour_Frame", "BM_LuaBehaviour_Raw");
  reporter.PrintRatio("10,000 dispatcher callbacks vs raw lua_pcall", "BM_Dispatcher_Frame", "BM_Dispatcher_Raw");
  benchmark::Shutdown();
  return 0;
}
