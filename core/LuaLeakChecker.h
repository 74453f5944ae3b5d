#pragma once
// The Lua heap leak checker: a snapshot walks every table reachable from the registry (through
// table keys and values, metatables, function upvalues and userdata values), keeping the first
// path that reaches each table and its number of entries; a comparison with an earlier snapshot
// lists the tables that grew since (a long-lived table that keeps gaining entries is the usual
// leak); a report turns a comparison into text. Weak tables are walked but never suspected.
// Main thread only (it runs on the environment's lua_State).
#include <lua.hpp>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Halvorn {

struct LuaLeakSnapshot {
  struct Table {
    std::string path;  // "_G.game.cache", "_G.mod.Add(cache)" for an upvalue, "[3]" for an index
    int64_t entries = 0;
    bool weak = false;
  };
  // The Lua heap size in kilobytes (after a full collection).
  double Memroy = 0.0;
  // Tables of the baseline the snapshot was taken against that grew since; 0 without one.
  int32_t PotentialLeakCount = 0;
  // By table identity.
  std::unordered_map<const void*, Table> tables;
};

struct LuaLeakComparison {
  struct Growth {
    std::string path;
    int64_t before = 0, after = 0;
  };
  bool hasBaseline = false;
  double memoryBefore = 0.0, memoryAfter = 0.0;  // kilobytes
  std::vector<Growth> grown;                     // in path order, a table before those below it
};

class LuaLeakChecker {
 public:
  // Collects garbage, then walks the heap of L's environment.
  static LuaLeakSnapshot Take(lua_State* L, const LuaLeakSnapshot* baseline);
  // The heap now against `baseline` (none: nothing can have grown).
  static LuaLeakComparison Compare(lua_State* L, const LuaLeakSnapshot* baseline);
  // Heap sizes, then every grown table with its entry counts; a grown table inside a grown
  // table is listed beneath it, down to maxLevel levels (deeper ones are counted, not listed).
  static std::string Report(const LuaLeakComparison& data, int maxLevel);
};

}  // namespace Halvorn
