/*
 * Keeps one process-wide registry of the C++ classes, namespaces and enums bound to Lua, and
 * installs them as tables and metatables in Lua states. Entries are declared, filled and then
 * committed to the live states, while a newly attached state receives everything registered so
 * far, so either may come first. Installing flattens inherited members into each class, which
 * spares lookups a walk through the bases but means that a changed base reinstalls its derived
 * classes. Lua holds raw pointers to accessors and callables in the registry, so those entries
 * must stay in place.
 */
#include "platform/lua/Class.h"

#include "platform/lua/TaskObject.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

namespace Lua {
namespace detail {
namespace {

struct EnumInfo {
  std::string path;
  std::vector<std::pair<std::string, lua_Integer>> values;
};

// Never destroyed: environments may outlive static destruction order.
struct Registry {
  // Owns the classes. Holding them by pointer keeps their addresses fixed while the vector grows,
  // which byType and the pointers handed to Lua depend on.
  std::vector<std::unique_ptr<ClassInfo>> classes;
  std::unordered_map<std::type_index, ClassInfo*> byType;
  std::map<std::string, std::unique_ptr<ClassInfo>> namespaces;
  std::map<std::string, EnumInfo> enums;
  // Attached states, not owned: a state has to be detached before it goes away, or the next Commit
  // would install into it.
  std::vector<StateCore*> live;
};

Registry& Reg() {
  static Registry* r = new Registry;
  return *r;
}

// Points into the maps of the classes themselves, so it is only good while those entries exist.
template <class V>
using Flat = std::map<std::string, const V*>;

// A class's members of one kind with those of its bases (its own win).
template <class V>
void Collect(const ClassInfo& c, std::map<std::string, V> ClassInfo::*kind, Flat<V>& out) {
  // Bases go first so that later writes win: if two bases both have "Id", the second one's is kept
  // unless the class has its own. The whole entry is replaced, so overloads of one name are not
  // merged across classes.
  for (const BaseLink& link : c.bases)
    if (const ClassInfo* b = link.base()) Collect(*b, kind, out);
  for (const auto& [name, v] : c.*kind) out[name] = &v;
}

// The table at a global path, made (or replacing a non-table) where missing.
void PushPathTable(lua_State* L, const std::string& path) {
  lua_pushglobaltable(L);
  size_t start = 0;
  // Walks one name at a time: "A.B" goes from the globals to A and then to B, dropping each parent
  // so that one table remains on the stack. An empty path leaves the globals table itself.
  while (!path.empty() && start <= path.size()) {
    size_t end = path.find('.', start);
    if (end == std::string::npos) end = path.size();
    const std::string key = path.substr(start, end - start);
    lua_pushlstring(L, key.data(), key.size());
    // Raw access keeps the __index and __newindex handlers of class tables on the way from
    // running.
    if (lua_rawget(L, -2) != LUA_TTABLE) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushlstring(L, key.data(), key.size());
      lua_pushvalue(L, -2);
      lua_rawset(L, -4);
    }
    lua_remove(L, -2);
    start = end + 1;
  }
}

[[noreturn]] void DestroyedError(lua_State* L, const Box* b) {
  luaL_error(L, "attempt to use a destroyed %s", b->cls->path.c_str());
  std::abort();  // not reached
}

// __index of objects with properties: upvalue 1 the members table, where methods are closures
// and properties light userdata to their Accessor. One raw lookup finds either.
int InstanceIndex(lua_State* L) {
  // The lookup replaces the key on top with its value, leaving the object at 1 for a getter.
  if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TLIGHTUSERDATA) return 1;  // a method, or nil
  // The getter reads the object at 1; the accessor left above it is ignored.
  return RunCallable(L, static_cast<const Accessor*>(lua_touserdata(L, -1))->get.get());
}

// The same for engine objects, which refuse every access once destroyed.
int EngineInstanceIndex(lua_State* L) {
  const Box* b = ToBox(L, 1);
  // The pointer is null when the first value is not a bound object; the plain lookup then goes
  // ahead.
  if (b && b->Destroyed()) DestroyedError(L, b);
  return InstanceIndex(L);
}

// __newindex of objects: upvalue 1 the members table, upvalue 2 the class path.
int InstanceNewIndex(lua_State* L) {
  const Box* b = ToBox(L, 1);
  if (b && b->Destroyed()) DestroyedError(L, b);
  lua_settop(L, 3);
  const char* path = lua_tostring(L, lua_upvalueindex(2));
  const char* key = luaL_tolstring(L, 2, nullptr);  // kept at 4 for the messages
  lua_pushvalue(L, 2);
  const int found = lua_rawget(L, lua_upvalueindex(1));
  if (found == LUA_TNIL) return luaL_error(L, "%s has no member '%s' to assign", path, key);
  const auto* a = found == LUA_TLIGHTUSERDATA ? static_cast<const Accessor*>(lua_touserdata(L, -1)) : nullptr;
  lua_pop(L, 1);
  // A method has no Accessor and a read-only property has no setter, so assigning to either gives
  // the same message.
  if (!a || !a->set) return luaL_error(L, "%s.%s is read-only", path, key);
  if (!a->accepts(L, 3)) {
    const std::string expected = a->valueName(), actual = ActualTypeName(L, 3);
    return luaL_error(L, "bad value for %s.%s (%s expected, got %s)", path, key, expected.c_str(), actual.c_str());
  }
  lua_rotate(L, 2, -1);  // object, value, key name, key: the setter reads 1 and 2
  return RunCallable(L, a->set.get());
}

// __index of class tables: upvalue 1 static accessors.
int StaticIndex(lua_State* L) {
  lua_settop(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TLIGHTUSERDATA) {
    const auto* a = static_cast<const Accessor*>(lua_touserdata(L, -1));
    // A static getter takes no arguments, so the class table, key and accessor are cleared first.
    // The Accessor belongs to the registry and stays valid without its stack slot.
    lua_settop(L, 0);
    return RunCallable(L, a->get.get());
  }
  // Lua calls this only for keys missing from the class table itself, so returning nothing reads
  // as nil.
  return 0;
}

// __newindex of class tables: upvalue 1 static accessors, upvalue 2 the path. Unknown names are
// stored in the table, so Lua may extend a class table.
int StaticNewIndex(lua_State* L) {
  lua_settop(L, 3);
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TLIGHTUSERDATA) {
    lua_pop(L, 1);
    // A raw store, since an ordinary one would call this handler again for the same missing key.
    // Once stored, the name is found in the table and later assignments do not come here.
    lua_rawset(L, 1);
    return 0;
  }
  const auto* a = static_cast<const Accessor*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  const char* path = lua_tostring(L, lua_upvalueindex(2));
  const char* key = luaL_tolstring(L, 2, nullptr);
  if (!a->set) return luaL_error(L, "%s.%s is read-only", path, key);
  if (!a->accepts(L, 3)) {
    const std::string expected = a->valueName(), actual = ActualTypeName(L, 3);
    return luaL_error(L, "bad value for %s.%s (%s expected, got %s)", path, key, expected.c_str(), actual.c_str());
  }
  // Drops the key text that luaL_tolstring pushed, leaving table, key, value.
  lua_settop(L, 3);
  lua_insert(L, 1);  // value first: a static setter reads 1
  return RunCallable(L, a->set.get());
}

// __call of class tables: T(args) is T.New(args). Upvalue 1 the constructor callable.
int ClassCall(lua_State* L) {
  // Removes the class table that Lua passes as first argument, so the constructor sees the same
  // stack as through New.
  lua_remove(L, 1);
  return RunCallable(L, static_cast<const Callable*>(lua_touserdata(L, lua_upvalueindex(1))));
}

template <class V>
void PushAccessorTable(lua_State* L, const Flat<V>& accessors) {
  lua_createtable(L, 0, static_cast<int>(accessors.size()));
  for (const auto& [name, a] : accessors) {
    // The cast is only for Lua's non-const pointer type; the handlers turn it back into a const
    // Accessor.
    lua_pushlightuserdata(L, const_cast<Accessor*>(a));
    lua_setfield(L, -2, name.c_str());
  }
}

void InstallInstanceSide(lua_State* L, const ClassInfo& c) {
  Flat<Overloads> methods, metas;
  Flat<Accessor> props;
  Collect(c, &ClassInfo::methods, methods);
  Collect(c, &ClassInfo::metas, metas);
  Collect(c, &ClassInfo::props, props);

  PushClassMetatable(L, &c);
  const int mt = lua_gettop(L);
  lua_pushstring(L, c.path.c_str());
  lua_setfield(L, mt, "__name");
  lua_pushcfunction(L, BoxGc);
  lua_setfield(L, mt, "__gc");
  lua_pushcfunction(L, BoxToString);
  lua_setfield(L, mt, "__tostring");
  // Written after the defaults, so a registered __tostring replaces BoxToString. CheckMetaName
  // refuses the names that would clash with the binding's own entries.
  for (const auto& [name, o] : metas) {
    PushCallable(L, o->Entry());
    lua_setfield(L, mt, name.c_str());
  }

  // Members: methods as closures, properties and fields as their Accessor.
  lua_createtable(L, 0, static_cast<int>(methods.size() + props.size()));
  for (const auto& [name, o] : methods) {
    PushCallable(L, o->Entry());
    lua_setfield(L, -2, name.c_str());
  }
  // Added after the methods, so a property wins over a method of the same name.
  for (const auto& [name, a] : props) {
    lua_pushlightuserdata(L, const_cast<Accessor*>(a));
    lua_setfield(L, -2, name.c_str());
  }
  // A class without properties indexes a plain table: method lookup without a C call.
  lua_pushvalue(L, -1);
  if (!props.empty()) lua_pushcclosure(L, c.engine ? EngineInstanceIndex : InstanceIndex, 1);
  lua_setfield(L, mt, "__index");
  // __index has used up one reference to the members table; this handler takes the other as
  // upvalue 1, with the path as upvalue 2.
  lua_pushstring(L, c.path.c_str());
  lua_pushcclosure(L, InstanceNewIndex, 2);
  lua_setfield(L, mt, "__newindex");
  lua_settop(L, mt - 1);
}

void InstallStaticSide(lua_State* L, const ClassInfo& c) {
  Flat<Overloads> statics;
  Flat<Accessor> props;
  Collect(c, &ClassInfo::statics, statics);
  Collect(c, &ClassInfo::staticProps, props);

  PushPathTable(L, c.path);
  const int t = lua_gettop(L);
  for (const auto& [name, o] : statics) {
    PushCallable(L, o->Entry());
    lua_setfield(L, t, name.c_str());
  }
  // Constructors are taken from the class alone, not collected from its bases, so a derived class
  // without its own gets no New and cannot be called.
  if (!c.ctors.list.empty()) {
    PushCallable(L, c.ctors.Entry());
    lua_setfield(L, t, "New");
  }
  if (!props.empty() || !c.ctors.list.empty()) {
    // An existing metatable is reused, so installing again replaces the handlers. lua_getmetatable
    // pushes nothing when there is none, hence the extra copy: one is attached, one stays for the
    // fields below.
    if (!lua_getmetatable(L, t)) {
      lua_newtable(L);
      lua_pushvalue(L, -1);
      lua_setmetatable(L, t);
    }
    PushAccessorTable(L, props);
    // One accessor table serves both handlers: this copy goes to StaticIndex, the original to
    // StaticNewIndex.
    lua_pushvalue(L, -1);
    lua_pushcclosure(L, StaticIndex, 1);
    lua_setfield(L, -3, "__index");
    lua_pushstring(L, c.path.c_str());
    lua_pushcclosure(L, StaticNewIndex, 2);
    lua_setfield(L, -2, "__newindex");
    if (!c.ctors.list.empty()) {
      lua_pushlightuserdata(L, const_cast<Callable*>(c.ctors.Entry()));
      lua_pushcclosure(L, ClassCall, 1);
      lua_setfield(L, -2, "__call");
    }
  }
  lua_settop(L, t - 1);
}

// A namespace shares the ClassInfo type but has void as its C++ type. It has no objects, so only
// its static side is installed.
bool IsNamespace(const ClassInfo& c) { return c.type == typeid(void); }

void Install(lua_State* L, const ClassInfo& c) {
  luaL_checkstack(L, 10, nullptr);
  if (!IsNamespace(c)) InstallInstanceSide(L, c);
  InstallStaticSide(L, c);
}

// Writes into the table already at the path, so declaring an enum again adds and overwrites names
// but removes none.
void InstallEnum(lua_State* L, const EnumInfo& e) {
  luaL_checkstack(L, 4, nullptr);
  PushPathTable(L, e.path);
  for (const auto& [name, value] : e.values) {
    lua_pushinteger(L, value);
    lua_setfield(L, -2, name.c_str());
  }
  lua_pop(L, 1);
}

// IsA also holds for a class and itself; leaving that out keeps Commit from installing the same
// class twice.
bool DerivesFrom(const ClassInfo& c, const ClassInfo& base) { return &c != &base && IsA(&c, &base); }

}  // namespace

const ClassInfo* ClassByType(std::type_index type) {
  const auto& by = Reg().byType;
  auto it = by.find(type);
  return it == by.end() ? nullptr : it->second;
}

ClassInfo& DeclareClass(std::type_index type, const std::string& path) {
  Registry& r = Reg();
  // Declaring a type again under the same path returns the existing entry, so more members can be
  // added to it. A different path throws.
  if (auto it = r.byType.find(type); it != r.byType.end()) {
    if (it->second->path != path)
      throw std::logic_error("Lua class " + it->second->path + " registered again as " + path);
    return *it->second;
  }
  auto info = std::make_unique<ClassInfo>();
  info->path = path;
  info->type = type;
  // Taken before the move: the pointer changes owner, but the object stays where it is.
  ClassInfo& ref = *info;
  r.byType[type] = &ref;
  r.classes.push_back(std::move(info));
  return ref;
}

ClassInfo& DeclareNamespace(const std::string& path) {
  // The lookup creates an empty slot for a new path, which is filled on first use.
  auto& slot = Reg().namespaces[path];
  if (!slot) {
    slot = std::make_unique<ClassInfo>();
    slot->path = path;
  }
  return *slot;
}

void DeclareEnum(const std::string& path, std::vector<std::pair<std::string, lua_Integer>> values) {
  EnumInfo& e = Reg().enums[path];
  e.path = path;
  e.values = std::move(values);
  // An enum is complete when declared, so it reaches the live states here without a Commit.
  for (StateCore* core : Reg().live) InstallEnum(core->L, e);
}

void Commit(const ClassInfo& info) {
  Registry& r = Reg();
  for (StateCore* core : r.live) {
    Install(core->L, info);
    // Derived classes carry copies of their bases' members.
    for (const auto& c : r.classes)
      if (DerivesFrom(*c, info)) Install(core->L, *c);
  }
}

void AttachState(StateCore* core) {
  Registry& r = Reg();
  // Nested paths may be installed in any order: a missing parent is made as a plain table, and the
  // class or namespace installed there later fills that same table.
  for (const auto& [path, e] : r.enums) InstallEnum(core->L, e);
  for (const auto& [path, n] : r.namespaces) Install(core->L, *n);
  for (const auto& c : r.classes) Install(core->L, *c);
  r.live.push_back(core);
}

void DetachState(StateCore* core) {
  auto& live = Reg().live;
  live.erase(std::remove(live.begin(), live.end(), core), live.end());
}

void RegisterBuiltins() {
  // Runs once per process and not per state, as AttachState copies the registry into each new
  // state. If the registration throws, call_once lets the next call try again.
  static std::once_flag once;
  std::call_once(once, [] {
    // The empty path stands for the globals table, so IsNull becomes a global function.
    Namespace("").Function("IsNull", &IsNull);
    RegisterTaskObject();
  });
}

void CheckMetaName(const std::string& name) {
  static const char* const reserved[] = {"__index", "__newindex", "__gc", "__name", "__mode", "__metatable"};
  for (const char* r : reserved)
    if (name == r) throw std::invalid_argument("metamethod " + name + " is managed by the binding");
  // Tests for the prefix at position 0: "__add" passes, "add" throws.
  if (name.rfind("__", 0) != 0) throw std::invalid_argument("not a metamethod name: " + name);
}

}  // namespace detail

namespace {

std::string AccessorLine(const std::string& indent, const std::string& name, const detail::Accessor& a) {
  return indent + (a.field ? "field " : "property ") + name + ": " + a.valueName() + (a.set ? "" : " (read-only)") +
         "\n";
}

// Prints only the members a class declares itself and names its bases, unlike the installed
// tables, which hold inherited members too.
void DescribeClass(std::ostringstream& out, const detail::ClassInfo& c) {
  const bool ns = c.type == typeid(void);
  out << (ns ? "functions " : "class ") << (c.path.empty() ? "_G" : c.path);
  bool first = true;
  for (const auto& link : c.bases) {
    const detail::ClassInfo* b = link.base();
    // A base that has not been registered is shown as "?".
    out << (first ? " : " : ", ") << (b ? b->path : "?");
    first = false;
  }
  out << "\n";
  for (const auto& ctor : c.ctors.list) out << "  constructor" << ctor->describe(false) << "\n";
  for (const auto& [name, o] : c.statics)
    for (const auto& f : o.list) out << (ns ? "  function " : "  static method ") << name << f->describe(false) << "\n";
  for (const auto& [name, a] : c.staticProps) out << AccessorLine(ns ? "  " : "  static ", name, a);
  for (const auto& [name, o] : c.methods)
    for (const auto& f : o.list) out << "  method " << name << f->describe(true) << "\n";
  for (const auto& [name, a] : c.props) out << AccessorLine("  ", name, a);
  for (const auto& [name, o] : c.metas)
    for (const auto& f : o.list) out << "  metamethod " << name << f->describe(false) << "\n";
}

}  // namespace

std::string ClassRegistry::Describe() {
  // Makes sure the built-ins are listed even if nothing has registered them yet.
  detail::RegisterBuiltins();
  detail::Registry& r = detail::Reg();
  // Sorting by path keeps the listing independent of the order of registration.
  std::map<std::string, const detail::ClassInfo*> sorted;
  for (const auto& c : r.classes) sorted[c->path] = c.get();
  for (const auto& [path, n] : r.namespaces) sorted[path.empty() ? "_G" : path] = n.get();
  std::ostringstream out;
  for (const auto& [path, c] : sorted) DescribeClass(out, *c);
  for (const auto& [path, e] : r.enums) {
    out << "enum " << path << "\n";
    for (const auto& [name, value] : e.values) out << "  " << name << " = " << value << "\n";
  }
  return out.str();
}

}  // namespace Lua
