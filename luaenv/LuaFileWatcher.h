#pragma once
// Development hot reload: watches the plain Lua source folder beside the app's data folder and
// collects the module names of changed files; Reload hands each one to the Lua function "hotfix".
// The watcher's thread adds names, the main thread reloads; they meet only in the locked set.
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/DirectoryWatcher.h"

namespace Lua {
class State;
}

namespace Halvorn {

class LuaFileWatcher {
 public:
  using ReloadDelegate = std::function<void(const std::string&)>;

  static inline ReloadDelegate ReloadFunction;  // the Lua global "hotfix"
  static inline std::string LuaPath;            // the watched folder
  static inline std::unique_ptr<DirectoryWatcher> Instance;

  // Reads "hotfix" from luaEnv and watches `folder` (by default <parent of the data path>/
  // Product/Lua/v2/, where a development checkout keeps its sources); without "hotfix" it logs
  // so and watches nothing. Main thread.
  static void CreateLuaFileWatcher(Lua::State& luaEnv, std::string folder = {});
  static void DisposeWatcher();
  // Offers every queued name to the reload function, then clears the set. When a reload throws,
  // the error propagates and the set is kept, so every name is offered again. Main thread; the
  // framework never calls it: a development build triggers it.
  static void Reload();
  // The watcher's handler (its thread): queues the module name of a changed file.
  static void LuaFileOnChanged(const std::string& fullPath);
  // The names waiting for a reload, in order.
  static std::vector<std::string> ChangedFiles();

 private:
  static inline std::mutex _lock;
  static inline std::set<std::string> _changedFiles;
};

}  // namespace Halvorn
