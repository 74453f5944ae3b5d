#pragma once
// What the fuzz targets share: quiet logs, inputs as texts and byte spans, and a Lua state whose
// scripts cannot run or grow without end (fuzzed Lua values and JSON are run or built in it).
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/Log.h"
#include "platform/lua/State.h"

namespace Fuzz {

inline std::string_view Text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

inline std::span<const uint8_t> Bytes(const uint8_t* data, size_t size) { return {data, size}; }

// A whole file; aborts when it cannot be read (fixtures the target needs).
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  if (!in) {
    std::fprintf(stderr, "fuzz: cannot read %s\n", path.c_str());
    std::abort();
  }
  return out.str();
}

// Raises libFuzzer's input size limit to `bytes` unless the command line sets one (JSON readers
// need room to nest past their bound). Call from LLVMFuzzerInitialize, which runs before the
// command line is read.
inline void MaxLen(int* argc, char*** argv, size_t bytes) {
  for (int i = 1; i < *argc; ++i)
    if (std::string_view((*argv)[i]).rfind("-max_len=", 0) == 0) return;
  static std::string flag;
  static std::vector<char*> args;
  flag = "-max_len=" + std::to_string(bytes);
  args.assign(*argv, *argv + *argc);
  args.push_back(flag.data());
  args.push_back(nullptr);
  *argv = args.data();
  ++*argc;
}

// The framework's log writes nothing (errors would otherwise go to standard output per input).
inline void Quiet() {
  Halvorn::Log::LogLevel = static_cast<Halvorn::LogLevel>(100);
  Halvorn::Log::EchoErrorsToStdout = false;
}

// A Lua state whose scripts fail ("fuzz budget") past a count of instructions per input and whose
// memory is capped, so a fuzzed expression such as an endless loop is an error, not a hang.
class BoundedLua {
 public:
  static constexpr int kHookEvery = 10000;
  static constexpr int kHooksPerInput = 200;  // two million instructions
  static constexpr size_t kMemoryCap = size_t{64} << 20;

  BoundedLua() : state_(std::make_unique<Lua::State>()) {
    lua_State* L = state_->L();
    void* ud = nullptr;
    alloc_ = lua_getallocf(L, &ud);
    allocUd_ = ud;
    used_ = static_cast<size_t>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + static_cast<size_t>(lua_gc(L, LUA_GCCOUNTB, 0));
    lua_setallocf(L, &BoundedLua::Alloc, this);
    Current() = this;
    lua_sethook(L, &BoundedLua::Hook, LUA_MASKCOUNT, kHookEvery);
  }

  Lua::State& State() { return *state_; }
  // Starts the instruction budget of a new input.
  void NewInput() { hooks_ = 0; }
  // Frees what the input left behind, so each input's allocations balance and libFuzzer's leak
  // check does not scan the heap after every input.
  void EndInput() { lua_gc(state_->L(), LUA_GCCOLLECT, 0); }

  // Sets the global `name` to the Lua string `bytes`.
  void SetGlobal(const char* name, std::string_view bytes) {
    lua_State* L = state_->L();
    lua_pushlstring(L, bytes.data(), bytes.size());
    lua_setglobal(L, name);
  }
  // Runs `chunk` (set-up code defining global functions); aborts when it fails.
  void Run(std::string_view chunk) {
    lua_State* L = state_->L();
    if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "=fuzz") != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK) {
      std::fprintf(stderr, "fuzz set-up failed: %s\n", lua_tostring(L, -1));
      std::abort();
    }
  }
  // Calls the global `function` with `input` as a Lua string, on a fresh budget. A script error
  // is the input being refused; a returned text names a broken promise and aborts.
  void Call(const char* function, std::string_view input) {
    NewInput();
    lua_State* L = state_->L();
    const int top = lua_gettop(L);
    lua_getglobal(L, function);
    lua_pushlstring(L, input.data(), input.size());
    if (lua_pcall(L, 1, 1, 0) == LUA_OK && lua_type(L, -1) == LUA_TSTRING) {
      std::fprintf(stderr, "%s: %s\n", function, lua_tostring(L, -1));
      std::abort();
    }
    lua_settop(L, top);
    EndInput();
  }

 private:
  static BoundedLua*& Current() {
    static BoundedLua* current = nullptr;
    return current;
  }
  static void Hook(lua_State* L, lua_Debug*) {
    if (++Current()->hooks_ > kHooksPerInput) luaL_error(L, "fuzz budget: too many instructions");
  }
  static void* Alloc(void* ud, void* ptr, size_t osize, size_t nsize) {
    auto* self = static_cast<BoundedLua*>(ud);
    const size_t old = ptr ? osize : 0;
    if (nsize > old && self->used_ + (nsize - old) > kMemoryCap) return nullptr;
    void* out = self->alloc_(self->allocUd_, ptr, osize, nsize);
    if (out || nsize == 0) self->used_ = self->used_ + nsize - old;
    return out;
  }

  std::unique_ptr<Lua::State> state_;
  lua_Alloc alloc_ = nullptr;
  void* allocUd_ = nullptr;
  size_t used_ = 0;
  int hooks_ = 0;
};

// The target's one Lua state, made by `setUp` on first use (one per call site).
template <class SetUp>
BoundedLua& Script(SetUp setUp) {
  static BoundedLua* lua = [&] {
    auto* made = new BoundedLua;
    setUp(*made);
    return made;
  }();
  return *lua;
}

}  // namespace Fuzz
