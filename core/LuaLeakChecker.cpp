#include "core/LuaLeakChecker.h"

#include <algorithm>
#include <cstring>
#include <cctype>
#include <stdexcept>

#include "core/ValueText.h"

namespace Halvorn {

namespace {

struct Walk {
  LuaLeakSnapshot* out;
  std::vector<std::string> paths;  // of the queued values, in queue order
};

bool IsIdentifier(const char* s, size_t n) {
  if (n == 0 || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (size_t i = 1; i < n; ++i)
    if (!(std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_')) return false;
  return true;
}

// How a key extends a path: ".name", "[\"any text\"]", "[3]", "[true]", "[table]".
std::string KeyText(lua_State* L, int index) {
  std::string out;
  switch (lua_type(L, index)) {
    case LUA_TSTRING: {
      size_t n = 0;
      const char* s = lua_tolstring(L, index, &n);
      if (IsIdentifier(s, n)) return out.append(1, '.').append(s, n);
      return out.append("[\"").append(s, std::min<size_t>(n, 64)).append(n > 64 ? "...\"]" : "\"]");
    }
    case LUA_TNUMBER:
      out.append(1, '[');
      out.append(lua_isinteger(L, index) ? std::to_string(lua_tointeger(L, index))
                                         : ValueText::Of(static_cast<double>(lua_tonumber(L, index))));
      return out.append(1, ']');
    case LUA_TBOOLEAN: return lua_toboolean(L, index) ? "[true]" : "[false]";
    default: return out.append(1, '[').append(luaL_typename(L, index)).append(1, ']');
  }
}

bool Walkable(int type) { return type == LUA_TTABLE || type == LUA_TFUNCTION || type == LUA_TUSERDATA; }

// Queues the value at `index` (absolute) unless it was seen. Stack: visited at 1, queue at 2.
void Visit(lua_State* L, Walk& w, int index, std::string path) {
  if (!Walkable(lua_type(L, index))) return;
  lua_pushvalue(L, index);
  if (lua_rawget(L, 1) != LUA_TNIL) {
    lua_pop(L, 1);
    return;
  }
  lua_pop(L, 1);
  lua_pushvalue(L, index);
  lua_pushboolean(L, 1);
  lua_rawset(L, 1);
  lua_pushvalue(L, index);
  lua_rawseti(L, 2, static_cast<lua_Integer>(w.paths.size()) + 1);
  w.paths.push_back(std::move(path));
}

bool IsWeak(lua_State* L, int table) {
  if (!lua_getmetatable(L, table)) return false;
  const bool weak = lua_getfield(L, -1, "__mode") == LUA_TSTRING &&
                    (std::strchr(lua_tostring(L, -1), 'k') || std::strchr(lua_tostring(L, -1), 'v'));
  lua_pop(L, 2);
  return weak;
}

// One queued value at the top of the stack.
void Expand(lua_State* L, Walk& w, const std::string& path) {
  const int v = lua_gettop(L);
  luaL_checkstack(L, 8, nullptr);
  if (lua_getmetatable(L, v)) {
    Visit(L, w, lua_gettop(L), path + ".<metatable>");
    lua_pop(L, 1);
  }
  switch (lua_type(L, v)) {
    case LUA_TTABLE: {
      int64_t entries = 0;
      lua_pushnil(L);
      while (lua_next(L, v)) {
        ++entries;
        const int key = lua_gettop(L) - 1, value = lua_gettop(L);
        if (Walkable(lua_type(L, value)) || Walkable(lua_type(L, key))) {
          const std::string keyText = KeyText(L, key);
          Visit(L, w, value, path + keyText);
          Visit(L, w, key, path + keyText + ".<key>");
        }
        lua_pop(L, 1);
      }
      w.out->tables[lua_topointer(L, v)] = {path, entries, IsWeak(L, v)};
      break;
    }
    case LUA_TFUNCTION:
      for (int i = 1;; ++i) {
        const char* name = lua_getupvalue(L, v, i);
        if (!name) break;
        Visit(L, w, lua_gettop(L), path + "(" + (*name ? name : "?") + ")");
        lua_pop(L, 1);
      }
      break;
    case LUA_TUSERDATA:
      for (int i = 1; lua_getiuservalue(L, v, i) != LUA_TNONE; ++i) {
        Visit(L, w, lua_gettop(L), path + ".<uservalue " + std::to_string(i) + ">");
        lua_pop(L, 1);
      }
      lua_pop(L, 1);
      break;
  }
}

// Protected body: breadth first from the globals, then on from the registry for what the globals
// do not reach, so every table gets the shortest path, through the globals where there is one.
int WalkHeap(lua_State* L) {
  Walk& w = *static_cast<Walk*>(lua_touserdata(L, 1));
  lua_settop(L, 0);
  lua_newtable(L);  // 1: visited
  lua_newtable(L);  // 2: queue
  size_t head = 0;
  const auto drain = [&] {
    for (; head < w.paths.size(); ++head) {
      lua_rawgeti(L, 2, static_cast<lua_Integer>(head) + 1);
      const std::string path = w.paths[head];
      Expand(L, w, path);
      lua_settop(L, 2);
    }
  };
  lua_pushglobaltable(L);
  Visit(L, w, 3, "_G");
  lua_settop(L, 2);
  drain();
  lua_pushvalue(L, LUA_REGISTRYINDEX);
  Visit(L, w, 3, "_R");
  lua_settop(L, 2);
  drain();
  return 0;
}

double HeapKilobytes(lua_State* L) { return lua_gc(L, LUA_GCCOUNT) + lua_gc(L, LUA_GCCOUNTB) / 1024.0; }

// Path order in which everything below a path follows it at once: the separators sort first.
bool PathLess(const std::string& a, const std::string& b) {
  const auto rank = [](char c) -> int {
    switch (c) {
      case '.': return 1;
      case '[': return 2;
      case '(': return 3;
      default: return 4 + static_cast<unsigned char>(c);
    }
  };
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [&](char x, char y) { return rank(x) < rank(y); });
}

std::vector<LuaLeakComparison::Growth> Grown(const LuaLeakSnapshot& now, const LuaLeakSnapshot& baseline) {
  std::vector<LuaLeakComparison::Growth> grown;
  for (const auto& [id, t] : now.tables) {
    auto it = baseline.tables.find(id);
    // Same address and same path: the same table (a freed table's address may be reused).
    if (it == baseline.tables.end() || it->second.path != t.path || t.weak) continue;
    if (t.entries > it->second.entries) grown.push_back({t.path, it->second.entries, t.entries});
  }
  std::sort(grown.begin(), grown.end(), [](const auto& a, const auto& b) { return PathLess(a.path, b.path); });
  return grown;
}

// Whether `inner` lies below `outer` on a path.
bool Below(const std::string& inner, const std::string& outer) {
  return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
         (inner[outer.size()] == '.' || inner[outer.size()] == '[' || inner[outer.size()] == '(');
}

std::string Signed(double v) { return std::string(v >= 0 ? "+" : "").append(ValueText::Of(v)); }

}  // namespace

LuaLeakSnapshot LuaLeakChecker::Take(lua_State* L, const LuaLeakSnapshot* baseline) {
  lua_gc(L, LUA_GCCOLLECT);
  LuaLeakSnapshot snap;
  Walk w{&snap, {}};
  luaL_checkstack(L, 2, nullptr);
  lua_pushcfunction(L, WalkHeap);
  lua_pushlightuserdata(L, &w);
  if (lua_pcall(L, 1, 0, 0) != LUA_OK) {
    std::string error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "error object is not a string";
    lua_pop(L, 1);
    throw std::runtime_error("Lua leak check failed: " + error);
  }
  snap.Memroy = HeapKilobytes(L);
  if (baseline) snap.PotentialLeakCount = static_cast<int32_t>(Grown(snap, *baseline).size());
  return snap;
}

LuaLeakComparison LuaLeakChecker::Compare(lua_State* L, const LuaLeakSnapshot* baseline) {
  const LuaLeakSnapshot now = Take(L, nullptr);
  LuaLeakComparison data;
  data.memoryAfter = now.Memroy;
  if (baseline) {
    data.hasBaseline = true;
    data.memoryBefore = baseline->Memroy;
    data.grown = Grown(now, *baseline);
  }
  return data;
}

std::string LuaLeakChecker::Report(const LuaLeakComparison& data, int maxLevel) {
  maxLevel = std::max(maxLevel, 1);
  std::string out;
  if (data.hasBaseline)
    out += "Lua heap: " + ValueText::Of(data.memoryBefore) + " KB -> " + ValueText::Of(data.memoryAfter) + " KB (" +
           Signed(data.memoryAfter - data.memoryBefore) + " KB)\n";
  else
    out += "Lua heap: " + ValueText::Of(data.memoryAfter) + " KB (no baseline snapshot: nothing to compare)\n";
  out += "Potential leaks: " + std::to_string(data.grown.size()) + "\n";
  // In path order the grown tables below a grown table follow it; `open` is the chain of
  // grown tables the current one lies below.
  const size_t n = data.grown.size();
  std::vector<int> level(n);
  std::vector<int> hidden(n, 0);  // grown tables below an entry of the last listed level
  std::vector<size_t> open;
  for (size_t i = 0; i < n; ++i) {
    while (!open.empty() && !Below(data.grown[i].path, data.grown[open.back()].path)) open.pop_back();
    level[i] = static_cast<int>(open.size()) + 1;
    if (level[i] > maxLevel) ++hidden[open[static_cast<size_t>(maxLevel) - 1]];
    open.push_back(i);
  }
  for (size_t i = 0; i < n; ++i) {
    if (level[i] > maxLevel) continue;
    const auto& g = data.grown[i];
    const std::string indent(static_cast<size_t>(level[i] - 1) * 2, ' ');
    out += indent + g.path + ": " + std::to_string(g.before) + " -> " + std::to_string(g.after) + " (+" +
           std::to_string(g.after - g.before) + ")\n";
    if (hidden[i]) out += indent + "  ... " + std::to_string(hidden[i]) + " more below\n";
  }
  return out;
}

}  // namespace Halvorn
