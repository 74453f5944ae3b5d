#pragma once
// The Lua environment lives above the app core and the resource side. It installs these hooks
// when it is created, so the helpers below it can reach the current environment; unset, they
// read as "no environment". Main thread only.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/lua/State.h"
#include "platform/lua/Value.h"

namespace Halvorn {

struct LuaHooks {
  // The current environment, or null.
  static inline std::function<std::shared_ptr<Lua::State>()> Environment;
  // require(path) in the current environment.
  static inline std::function<Lua::Value(const std::string& path)> Import;

  static std::shared_ptr<Lua::State> CurrentEnvironment() { return Environment ? Environment() : nullptr; }
  static Lua::Value ImportModule(const std::string& path) {
    if (!Import) throw std::runtime_error("no Lua environment to import " + path);
    return Import(path);
  }
};

}  // namespace Halvorn
