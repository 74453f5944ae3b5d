// 1,000 `require` calls served from packed Lua group bundles through the module loader, against
// luaL_loadbuffer + call on the same sources read from plain files.
#include <benchmark/benchmark.h>

#include <lua.hpp>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "luaenv/LuaModule.h"
#include "platform/android/AssetHelper.h"
#include "platform/engine/Application.h"
#include "platform/engine/AssetBundle.h"
#include "platform/lua/State.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr.h"
#include "tools/halvorn-pack/Packer.h"

namespace fs = std::filesystem;

namespace {

constexpr int kModules = 1000;
// Modules are dealt out by i % kGroups, so each group folder gets 100 of them: module 123 goes to
// group3 as group3/module123.lua.
constexpr int kGroups = 10;

struct Fixture {
  fs::path root;
  std::vector<std::string> names;  // module names as require sees them
  std::vector<fs::path> files;     // the same sources as plain files

  // The steps depend on each other: the sources must be on disk before the packer runs, and the
  // packed output folder and the data folder are then set as the app's storage locations before
  // the resource module is created.
  Fixture() {
    root = fs::temp_directory_path() / ("halvorn-bench-lua-require-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path lua = root / "project/Product/Lua";
    fs::create_directories(root / "project/Assets/BundleResources/confs");
    // The stream is a temporary, so it is flushed and closed at the end of the statement and the
    // packer later reads a complete file. The module sources below are written the same way.
    std::ofstream(root / "project/Assets/BundleResources/confs/bundle.txt") << "[]";
    for (int i = 0; i < kModules; ++i) {
      const std::string rel = "group" + std::to_string(i % kGroups) + "/module" + std::to_string(i) + ".lua";
      fs::create_directories((lua / rel).parent_path());
      std::ofstream(lua / rel) << "local M = {}\nfunction M.value() return " << i
                               << " end\nM.name = 'module" << i << "'\nreturn M\n";
      // Cuts the four characters of ".lua", so "group3/module123.lua" is required as
      // "group3/module123". names and files are filled in step, so both benchmarks load the
      // modules in the same order.
      names.push_back(rel.substr(0, rel.size() - 4));
      files.push_back(lua / rel);
    }
    Halvorn::Pack::Packer packer({(root / "project").string(), (root / "packaged").string(), "Android"});
    if (!packer.Run()) std::fprintf(stderr, "packing failed: %s\n", packer.Errors().front().c_str());
    fs::create_directories(root / "data");
    Android::AssetHelper::SetAssetsFolder((root / "packaged").string());
    Engine::Application::streamingAssetsPath = "jar:file://" + (root / "packaged").string() + "!/assets";
    Engine::Application::persistentDataPath = (root / "data").string();
    Halvorn::KResourceModule::Instance(false);
  }
  // Runs at static destruction, after main has returned, because Data holds the fixture in a
  // static. Bundles are unloaded before the folder that holds their files is removed.
  ~Fixture() {
    Engine::AssetBundle::UnloadAllAssetBundles(true);
    fs::remove_all(root);
  }
};

// Built on the first call and shared by both benchmarks. They call it ahead of their timed loops,
// so writing and packing the modules is not measured.
Fixture& Data() {
  static Fixture f;
  return f;
}

// A fresh environment per iteration, so every require loads its chunk; the group bundles stay
// open across iterations as they do in a running app.
void BM_RequireFromBundles(benchmark::State& state) {
  auto& f = Data();
  for (auto _ : state) {
    auto env = Halvorn::LuaModule::MakeEnvironment();
    lua_State* L = env->L();
    for (const auto& name : f.names) {
      lua_getglobal(L, "require");
      lua_pushlstring(L, name.data(), name.size());
      // One argument, one result. On failure the error message takes the result's place, so the
      // single pop below keeps the stack level either way.
      if (lua_pcall(L, 1, 1, 0) != LUA_OK) state.SkipWithError(lua_tostring(L, -1));
      lua_pop(L, 1);
    }
    env->Dispose();
  }
  state.SetItemsProcessed(state.iterations() * kModules);
}
BENCHMARK(BM_RequireFromBundles)->Unit(benchmark::kMillisecond);

// State creation, library opening, file reading and closing are all inside the timed loop, to
// match the environment that the other benchmark makes and disposes of in each iteration.
void BM_LoadBufferFromPlainFiles(benchmark::State& state) {
  auto& f = Data();
  for (auto _ : state) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    for (const auto& file : f.files) {
      std::ifstream in(file, std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), {});
      // The || stops at a failed load, so lua_pcall runs only when a compiled chunk is on the
      // stack. Whichever call fails, exactly one value is left: the module table or the message.
      if (luaL_loadbuffer(L, bytes.data(), bytes.size(), file.c_str()) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK)
        state.SkipWithError(lua_tostring(L, -1));
      lua_pop(L, 1);
    }
    lua_close(L);
  }
  state.SetItemsProcessed(state.iterations() * kModules);
}
BENCHMARK(BM_LoadBufferFromPlainFiles)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The last two arguments must repeat the benchmark function names exactly, ours first and the
  // baseline second.
  reporter.PrintRatio("1000 requires from packed bundles vs luaL_loadbuffer of plain files", "BM_RequireFromBundles",
                      "BM_LoadBufferFromPlainFiles");
  benchmark::Shutdown();
  return 0;
}
