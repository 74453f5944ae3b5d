#pragma once
// Internals shared by the push/check traits and class registration: the userdata proxy (Box) of
// a C++ object, the process-wide class records, and the callables behind every member.
//
// A Box is the userdata Lua sees for a C++ object. It holds the object one of four ways:
//   engine object   Engine::Ref<Engine::Object>: reads as destroyed once the engine destroys it;
//   shared object   a shared_ptr keeps it alive while Lua holds the box;
//   plain pointer   non-owning: the object must outlive the environment (singletons);
//   owned value     a copy living inside the userdata, destroyed by the garbage collector.
// Engine objects and pointers are cached per environment in a weak table (by instance id, by
// address), so pushing one object twice gives the same userdata.
#include <lua.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/engine/Object.h"

namespace Lua::detail {

struct ClassInfo;

// One bound C++ callable (method, function, accessor, constructor, metamethod).
struct Callable {
  using InvokeFn = int (*)(lua_State*, const Callable*);
  using MatchFn = bool (*)(lua_State*, const Callable*);
  using DescribeFn = std::string (*)(bool skipSelf);

  InvokeFn invoke = nullptr;
  MatchFn matches = nullptr;       // do the arguments on the stack fit (overload choice)
  DescribeFn describe = nullptr;   // "(string, integer) -> Engine.GameObject"; skipSelf for methods
  int minArgs = 0;                 // Lua values taken, self included
  int maxArgs = 0;
  std::type_index params = typeid(void);  // identifies the parameter list
  virtual ~Callable() = default;
};

// One name's callables; several are chosen between by argument count, then argument types.
struct Overloads {
  Overloads() = default;
  Overloads(const Overloads&) = delete;
  Overloads& operator=(const Overloads&) = delete;

  // An overload with the same parameter list replaces the earlier one.
  void Add(std::string memberName, std::unique_ptr<Callable> c);
  // What Lua calls: the one callable, or a dispatcher choosing among several.
  const Callable* Entry() const;

  std::string name;
  std::vector<std::unique_ptr<Callable>> list;

  struct Dispatcher : Callable {
    const Overloads* owner = nullptr;
  };

 private:
  Dispatcher dispatcher_;
};

// A property or field: the getter sees the object (or nothing, static) at 1; the setter sees
// the object at 1 and the new value at 2 (static: the value at 1).
struct Accessor {
  std::unique_ptr<Callable> get;
  std::unique_ptr<Callable> set;  // null: read-only
  bool (*accepts)(lua_State*, int index) = nullptr;  // can the value be assigned
  std::string (*valueName)() = nullptr;
  bool field = false;
};

struct BaseLink {
  ClassInfo* (*base)();  // null until the base is registered
  void* (*up)(void*);    // derived pointer -> base pointer
};

struct ClassInfo {
  std::string path;  // "Halvorn.ResMgr": where Lua finds the class table
  std::type_index type = typeid(void);
  bool engine = false;  // derives Engine::Object
  Engine::Object* (*asObject)(void*) = nullptr;
  std::vector<BaseLink> bases;
  std::map<std::string, Overloads> methods;
  std::map<std::string, Overloads> statics;
  std::map<std::string, Overloads> metas;
  std::map<std::string, Accessor> props;
  std::map<std::string, Accessor> staticProps;
  Overloads ctors;
  // Owned values (pushed by value or constructed from Lua).
  size_t size = 0;
  size_t align = 0;
  void (*destroy)(void*) = nullptr;
};

template <class T>
struct ClassSlot {
  static inline ClassInfo* info = nullptr;
};
template <class T>
ClassInfo* ClassOf() {
  return ClassSlot<std::remove_cv_t<T>>::info;
}
// The registered class of a dynamic type, or null.
const ClassInfo* ClassByType(std::type_index type);

struct Box {
  static constexpr uint64_t kMagic = 0x48616c764c756131ull;
  uint64_t magic = kMagic;
  void* ptr = nullptr;  // the object, as a pointer to cls's type
  const ClassInfo* cls = nullptr;
  Engine::Ref<Engine::Object> engine;
  std::shared_ptr<void> owner;
  bool isEngine = false;
  bool ownsValue = false;

  bool Destroyed() const { return isEngine && !engine; }
};

// The Box at `index`, or null when the value is not one of ours.
inline Box* ToBox(lua_State* L, int index) {
  // Only userdata give a pointer; of those, light ones have no raw length.
  auto* b = static_cast<Box*>(lua_touserdata(L, index));
  if (!b || lua_rawlen(L, index) < sizeof(Box)) return nullptr;
  return b->magic == Box::kMagic ? b : nullptr;
}
// `p` (of class `from`) as a pointer to class `to`, or null when `to` is not `from` or a base.
void* Cast(const ClassInfo* from, const ClassInfo* to, void* p);
// The type name Lua reports for the value at `index` (a class path for our userdata).
std::string ActualTypeName(lua_State* L, int index);
// "<path>" or the C++ type name when the class is not registered.
std::string ClassName(const ClassInfo* cls, const std::type_info& type);

// Pushes a reference box (cached): `ptr` is the object as `cls`'s type; `owner` is non-null for
// shared objects. A destroyed engine object pushes nil.
void PushReference(lua_State* L, void* ptr, const ClassInfo* cls, std::shared_ptr<void> owner);
// Pushes the cached box of the engine object with this instance id and returns true, or pushes
// nothing and returns false.
bool PushCachedEngineObject(lua_State* L, int64_t instanceId);
// Pushes a new owned-value box of `cls` and returns the storage to construct the value in; call
// FinishValue once it is constructed (until then the box destroys nothing).
void* PushValueStorage(lua_State* L, const ClassInfo* cls);
void FinishValue(lua_State* L, void* storage);

// Reads an object of class `target` at `index`: its pointer, or null for nil and for destroyed
// engine objects. Any other value raises a Lua argument error naming `index`.
void* CheckObject(lua_State* L, int index, const ClassInfo* target, const std::type_info& type);
// CheckObjectRef past its usual case: casts to a base, errors.
void* CheckObjectRefSlow(lua_State* L, int index, const ClassInfo* target, const std::type_info& type);
// Like CheckObject, but nil and destroyed objects raise errors (references, self). The usual
// case, self of its own class, is inline: it runs on every method call.
inline void* CheckObjectRef(lua_State* L, int index, const ClassInfo* target, const std::type_info& type) {
  const Box* b = ToBox(L, index);
  if (b && b->cls == target && !b->Destroyed()) return b->ptr;
  return CheckObjectRefSlow(L, index, target, type);
}
// The Box at `index` if it holds an object of `target` (alive or not), else null.
Box* MatchBox(lua_State* L, int index, const ClassInfo* target);

// Pushes `c` as a C closure; calling it runs c->invoke with C++ exceptions turned into Lua errors.
void PushCallable(lua_State* L, const Callable* c);
// Runs `c` on the current stack the same way (for C functions that pick the callable themselves).
int RunCallable(lua_State* L, const Callable* c);
// Whether class `from` is `to` or derives from it.
bool IsA(const ClassInfo* from, const ClassInfo* to);
// Per-environment tables the boxes need (object cache, metatable of held callables); run once
// when an environment is made.
void InstallBoxSupport(lua_State* L);
// The metatable of boxes of `cls` in this environment (made empty on first use).
void PushClassMetatable(lua_State* L, const ClassInfo* cls);
int BoxGc(lua_State* L);
// The global IsNull(x): true for nil and for destroyed engine objects.
int IsNull(lua_State* L);
int BoxToString(lua_State* L);

}  // namespace Lua::detail
