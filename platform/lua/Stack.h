/*
 * Converts values between C++ and the Lua stack and wraps C++ callables so that Lua can call them.
 * A call from Lua reaches FnCallable::Invoke, which reads each parameter through ArgOf and
 * Stack<T>::Check, applies the callable and hands its result to PushResult. The other direction is
 * Function::Run, which pushes arguments with PushArg, makes a protected call and collects results
 * with TakeResults. The two directions fail differently: Check raises a Lua error and needs a
 * protected call around it, while Read tests first and throws Lua::Error.
 */
#pragma once
// Push/check traits: how each C++ type goes onto the Lua stack and comes back.
//
//   Stack<T>::Push(L, v)   pushes v
//   Stack<T>::Is(L, i)     true when the value at i converts (overload choice, results)
//   Stack<T>::Check(L, i)  converts the value at i, or raises a Lua argument error naming i, the
//                          expected and the actual type ("bad argument #2 to 'GetPrefab'
//                          (string expected, got nil)"); for use inside calls from Lua
//   Stack<T>::Name()       the type as Lua-side documentation and errors name it
//
// Covered: bool, every integer width (range-checked), float/double, std::string, string_view,
// const char*, enums (as integers), std::optional<T> (nil = none), std::vector<T>,
// std::map/unordered_map with string or integer keys, Value/Ref/Table/Function, std::function
// (a Lua function becomes a callable holding a Function), void* (light userdata), and classes
// registered with Lua::Class: T (a copy owned by Lua), T*, T&, std::shared_ptr<T>,
// Engine::Ref<T>. A destroyed engine object reads as nil for pointers and Engine::Ref, and as an
// error where a reference (or self) is needed.
#include <lua.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/lua/Error.h"
#include "platform/lua/Userdata.h"
#include "platform/lua/Value.h"

namespace Lua {

// Primary template: classes registered with Lua::Class, by value (a copy owned by Lua) and, for
// parameters, by reference.
template <class T, class Enable = void>
struct Stack;

namespace detail {

[[noreturn]] void TypeError(lua_State* L, int index, const std::string& expected);
[[noreturn]] void ArgError(lua_State* L, int index, const std::string& message);
// The message handler of framework -> Lua calls: message plus traceback.
int Traceback(lua_State* L);
// Error object at the top -> Lua::Error; the stack goes back to `top` first.
[[noreturn]] void ThrowCallError(lua_State* L, int top);
// Calls the function below `nargs` arguments in protected mode; `top` is the stack top below the
// function. Results start at top + 2 (the handler sits at top + 1). Lua::Error on error.
void ProtectedCall(lua_State* L, int top, int nargs, int nres);
// Lua's own text form of a float ("1.0", "0.1", "1e+100").
std::string NumberToString(double d);
// Protected helpers pushed as functions: t[k], t[k] = v, next(t, k), path get and set.
int GetThunk(lua_State* L);
int SetThunk(lua_State* L);
int NextThunk(lua_State* L);
int PathGetThunk(lua_State* L);
int PathSetThunk(lua_State* L);

// Detects the primary Stack template, whose classes live in Lua as boxes. The pointer, shared_ptr
// and scalar specialisations lack kObject, so PushArg and ArgOf treat them as plain values.
template <class T>
concept ObjectType = requires { Stack<T>::kObject; };
// Lets Value::As return D{} for nil instead of reporting a mismatch, for example a null pointer or
// an empty std::function.
template <class T>
concept Nilable = requires { Stack<T>::kNilable; };
// True for integers and floating-point types, whose Get tests and converts in one step; Read uses
// it to avoid a separate Is pass.
template <class T>
concept HasGet = requires(lua_State* L, T& out) { Stack<T>::Get(L, 1, out); };

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsTuple : std::false_type {};
template <class... T>
struct IsTuple<std::tuple<T...>> : std::true_type {};

// Reads the value at `index` (absolute) as T without raising a Lua error: Lua::Error on
// mismatch, with the stack back at `top`.
template <class T>
T Read(lua_State* L, int index, int top, const char* what);

// Pushes a C++ argument or result. Class objects that cannot be copied (engine objects,
// singletons) are pushed by reference, others by value.
template <class A>
void PushArg(lua_State* L, A&& a);

// Pushes nil for null, and otherwise a reference labelled with the most derived class that is
// registered. With a null owner nothing here keeps the C++ object alive, so an object outside the
// Engine::Object family must outlive its use from Lua.
template <class T>
void PushPointer(lua_State* L, T* p, std::shared_ptr<void> owner) {
  using U = std::remove_cv_t<T>;
  U* q = const_cast<U*>(p);
  if (!q) {
    lua_pushnil(L);
    return;
  }
  if constexpr (std::is_base_of_v<Engine::Object, U>) {
    // Engine objects seen before: their box, without working out the dynamic class again.
    if (q->IsDestroyed()) {
      lua_pushnil(L);
      return;
    }
    // Looked up by instance id, and only after the destroyed test, so a dead object does not get
    // its old box back here.
    if (PushCachedEngineObject(L, q->GetInstanceID())) return;
  }
  const ClassInfo* cls = ClassOf<U>();
  void* ptr = q;
  if constexpr (std::is_polymorphic_v<U>) {
    // A Base* that points at a Derived is pushed as Derived when that class is registered;
    // otherwise the static class stands.
    const std::type_info& dyn = typeid(*q);
    if (dyn != typeid(U)) {
      if (const ClassInfo* d = ClassByType(dyn)) {
        cls = d;
        // dynamic_cast<void*> gives the address of the whole object. Under multiple inheritance it
        // can differ from the Base address, and a box labelled with the derived class must hold
        // the derived address.
        ptr = dynamic_cast<void*>(q);
      }
    }
  }
  if (!cls) throw Error(std::string("C++ type ") + typeid(U).name() + " is not registered with Lua");
  PushReference(L, ptr, cls, std::move(owner));
}

}  // namespace detail

// ---- objects -------------------------------------------------------------------------------

template <class T, class Enable>
struct Stack {
  static_assert(std::is_class_v<T>, "no Lua conversion for this type");
  static constexpr bool kObject = true;

  static void Push(lua_State* L, const T& v) { Emplace(L, v); }
  static void Push(lua_State* L, T&& v) { Emplace(L, std::move(v)); }
  // Refuses a destroyed object, unlike the pointer form below, because a reference has no way to
  // stand for nil.
  static bool Is(lua_State* L, int i) {
    detail::Box* b = detail::MatchBox(L, i, detail::ClassOf<T>());
    return b && !b->Destroyed();
  }
  // The result refers to the object in the box and is not a copy, so a method called through it
  // changes the object that Lua holds.
  static T& Check(lua_State* L, int i) {
    return *static_cast<T*>(detail::CheckObjectRef(L, i, detail::ClassOf<T>(), typeid(T)));
  }
  static std::string Name() { return detail::ClassName(detail::ClassOf<T>(), typeid(T)); }

 private:
  template <class V>
  static void Emplace(lua_State* L, V&& v) {
    static_assert(!std::is_base_of_v<Engine::Object, T>, "engine objects go to Lua by pointer");
    const detail::ClassInfo* cls = detail::ClassOf<T>();
    if (!cls) throw Error("C++ type " + Name() + " is not registered with Lua");
    // The order matters: the box's memory comes first, the object is built in it, and FinishValue
    // runs last. When the constructor throws, FinishValue is not reached for a value that does not
    // exist.
    void* storage = detail::PushValueStorage(L, cls);
    new (storage) T(std::forward<V>(v));
    detail::FinishValue(L, storage);
  }
};

// A missing argument and nil both match and read as a null pointer. Is does not ask whether an
// engine object was destroyed, so a dead one still selects this overload.
template <class T>
struct Stack<T*, std::enable_if_t<std::is_class_v<T>>> {
  static constexpr bool kNilable = true;
  static void Push(lua_State* L, T* p) { detail::PushPointer(L, p, nullptr); }
  static bool Is(lua_State* L, int i) {
    return lua_isnoneornil(L, i) || detail::MatchBox(L, i, detail::ClassOf<T>());
  }
  static T* Check(lua_State* L, int i) {
    return static_cast<T*>(detail::CheckObject(L, i, detail::ClassOf<T>(), typeid(T)));
  }
  static std::string Name() { return Stack<std::remove_cv_t<T>>::Name(); }
};

template <class T>
struct Stack<std::shared_ptr<T>> {
  static constexpr bool kNilable = true;
  static void Push(lua_State* L, const std::shared_ptr<T>& p) {
    // The pointer is first held as const and then cast back, which lets shared_ptr<const T> take
    // the same route as shared_ptr<T>.
    detail::PushPointer(L, p.get(), std::const_pointer_cast<void>(std::shared_ptr<const void>(p)));
  }
  static bool Is(lua_State* L, int i) {
    if (lua_isnoneornil(L, i)) return true;
    detail::Box* b = detail::MatchBox(L, i, detail::ClassOf<T>());
    // A box pushed from a raw pointer has no owner and does not match, since no shared_ptr could
    // be made from it.
    return b && b->owner;
  }
  static std::shared_ptr<T> Check(lua_State* L, int i) {
    T* p = static_cast<T*>(detail::CheckObject(L, i, detail::ClassOf<T>(), typeid(T)));
    if (!p) return nullptr;
    detail::Box* b = detail::ToBox(L, i);
    if (!b->owner) detail::ArgError(L, i, "shared " + Name() + " expected, got a non-owning one");
    // The aliasing constructor shares the owner's reference count but points at p. C++ can
    // therefore keep the object after Lua has dropped its box, and p may be a base-class view of
    // it.
    return std::shared_ptr<T>(b->owner, p);
  }
  static std::string Name() { return Stack<std::remove_cv_t<T>>::Name(); }
};

template <class T>
struct Stack<Engine::Ref<T>> {
  static constexpr bool kNilable = true;
  static void Push(lua_State* L, const Engine::Ref<T>& r) { detail::PushPointer(L, r.Get(), nullptr); }
  static bool Is(lua_State* L, int i) { return Stack<T*>::Is(L, i); }
  static Engine::Ref<T> Check(lua_State* L, int i) { return Engine::Ref<T>(Stack<T*>::Check(L, i)); }
  static std::string Name() { return Stack<T>::Name(); }
};

// ---- scalars -------------------------------------------------------------------------------

template <>
struct Stack<bool> {
  static void Push(lua_State* L, bool b) { lua_pushboolean(L, b); }
  static bool Is(lua_State* L, int i) { return lua_isboolean(L, i); }
  static bool Check(lua_State* L, int i) {
    // Lua's truthiness is not applied: 0, nil and strings are type errors here, not true or false.
    if (!lua_isboolean(L, i)) detail::TypeError(L, i, "boolean");
    return lua_toboolean(L, i);
  }
  static std::string Name() { return "boolean"; }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static void Push(lua_State* L, T v) {
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(lua_Integer)) {
      // Beyond the integer range: the nearest float, as Lua would write the literal.
      if (v > static_cast<T>(std::numeric_limits<lua_Integer>::max())) {
        lua_pushnumber(L, static_cast<lua_Number>(v));
        return;
      }
    }
    lua_pushinteger(L, static_cast<lua_Integer>(v));
  }
  // 0 ok, 1 not a number, 2 no integer representation, 3 out of range.
  static int Convert(lua_State* L, int i, T& out) {
    int isnum = 0;
    // Lua's own coercion applies, so 3.0 and the string "10" convert, while 3.5 does not.
    const lua_Integer v = lua_tointegerx(L, i, &isnum);
    if (!isnum) {
      if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(lua_Integer)) {
        // Takes back what Push wrote as a float: 9223372036854775808.0 is no lua_Integer, but it
        // lies between 2^63 and 2^64 and fits the unsigned type. The upper bound is exclusive
        // because 2^64 itself would not fit the cast.
        const lua_Number n = lua_tonumberx(L, i, &isnum);
        if (isnum && n >= 9223372036854775808.0 && n < 18446744073709551616.0 && n == std::floor(n)) {
          out = static_cast<T>(n);
          return 0;
        }
      }
      // Tells two failures apart: 3.5 is a number without an integer form and gives 2, while a
      // table is no number and gives 1.
      return lua_isnumber(L, i) ? 2 : 1;
    }
    if constexpr (std::is_signed_v<T>) {
      if (v < static_cast<lua_Integer>(std::numeric_limits<T>::min()) ||
          v > static_cast<lua_Integer>(std::numeric_limits<T>::max()))
        return 3;
    } else {
      // For uint8_t both -1 and 300 end as 3. A 64-bit unsigned type needs no upper test, since
      // every lua_Integer from 0 up fits it.
      if (v < 0) return 3;
      if constexpr (sizeof(T) < sizeof(lua_Integer))
        if (v > static_cast<lua_Integer>(std::numeric_limits<T>::max())) return 3;
    }
    out = static_cast<T>(v);
    return 0;
  }
  static bool Get(lua_State* L, int i, T& out) { return Convert(L, i, out) == 0; }
  static bool Is(lua_State* L, int i) {
    T t;
    return Get(L, i, t);
  }
  static T Check(lua_State* L, int i) {
    T out{};
    // The error functions are noreturn, so the cases cannot fall into one another.
    switch (Convert(L, i, out)) {
      case 0: return out;
      case 1: detail::TypeError(L, i, "integer");
      case 2: detail::ArgError(L, i, "number has no integer representation");
      default: detail::ArgError(L, i, "integer out of range");
    }
  }
  static std::string Name() { return "integer"; }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
  // Writes out even on failure, as 0, because lua_tonumberx returns 0 then; the return value alone
  // tells success. A numeric string such as "2.5" is accepted.
  static bool Get(lua_State* L, int i, T& out) {
    int isnum = 0;
    const lua_Number n = lua_tonumberx(L, i, &isnum);
    out = static_cast<T>(n);
    return isnum;
  }
  static bool Is(lua_State* L, int i) { return lua_isnumber(L, i); }
  static T Check(lua_State* L, int i) {
    T out;
    if (!Get(L, i, out)) detail::TypeError(L, i, "number");
    return out;
  }
  static std::string Name() { return "number"; }
};

// Enums travel as integers; Lua::Enum gives their names a table.
namespace detail {
template <class E>
struct EnumSlot {
  // Shared by the whole program for each E. While it is empty, Name reports the enum as "integer".
  static inline std::string path;
};
}  // namespace detail

template <class E>
struct Stack<E, std::enable_if_t<std::is_enum_v<E>>> {
  using U = std::underlying_type_t<E>;
  static void Push(lua_State* L, E e) { Stack<U>::Push(L, static_cast<U>(e)); }
  static bool Is(lua_State* L, int i) { return Stack<U>::Is(L, i); }
  // The range test is that of the underlying type, so bound code can receive an E that matches
  // none of its enumerators.
  static E Check(lua_State* L, int i) { return static_cast<E>(Stack<U>::Check(L, i)); }
  static std::string Name() {
    return detail::EnumSlot<E>::path.empty() ? "integer" : detail::EnumSlot<E>::path;
  }
};

template <>
struct Stack<std::string> {
  static void Push(lua_State* L, const std::string& s) { lua_pushlstring(L, s.data(), s.size()); }
  // Numbers count as strings because lua_tolstring converts them. That conversion rewrites the
  // stack slot itself, so it must not be applied to a key while lua_next is running; MapKey is
  // stricter for that reason.
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING || lua_type(L, i) == LUA_TNUMBER; }
  static std::string Check(lua_State* L, int i) {
    size_t n = 0;
    const char* s = lua_tolstring(L, i, &n);
    if (!s) detail::TypeError(L, i, "string");
    // Built with the length, so zero bytes inside the Lua string survive.
    return std::string(s, n);
  }
  static std::string Name() { return "string"; }
};

// A view into the Lua string: valid while the value stays on the stack (arguments of a call).
template <>
struct Stack<std::string_view> {
  static void Push(lua_State* L, std::string_view s) { lua_pushlstring(L, s.data(), s.size()); }
  static bool Is(lua_State* L, int i) { return Stack<std::string>::Is(L, i); }
  static std::string_view Check(lua_State* L, int i) {
    size_t n = 0;
    const char* s = lua_tolstring(L, i, &n);
    if (!s) detail::TypeError(L, i, "string");
    return std::string_view(s, n);
  }
  static std::string Name() { return "string"; }
};

template <>
struct Stack<const char*> {
  static constexpr bool kNilable = true;
  static void Push(lua_State* L, const char* s) {
    if (s) lua_pushstring(L, s);
    else lua_pushnil(L);
  }
  static bool Is(lua_State* L, int i) { return Stack<std::string>::Is(L, i); }
  static const char* Check(lua_State* L, int i) {
    // The pointer belongs to the Lua string, so a callee that keeps the text past the call must
    // copy it.
    const char* s = lua_tostring(L, i);
    if (!s) detail::TypeError(L, i, "string");
    return s;
  }
  static std::string Name() { return "string"; }
};

template <>
struct Stack<std::nullptr_t> {
  static void Push(lua_State* L, std::nullptr_t) { lua_pushnil(L); }
  static bool Is(lua_State* L, int i) { return lua_isnoneornil(L, i); }
  static std::nullptr_t Check(lua_State*, int) { return nullptr; }
  static std::string Name() { return "nil"; }
};

// Light userdata.
template <>
struct Stack<void*> {
  static constexpr bool kNilable = true;
  static void Push(lua_State* L, void* p) {
    // Null travels as nil and Check maps nil back to null, so a null pointer survives the round
    // trip.
    if (p) lua_pushlightuserdata(L, p);
    else lua_pushnil(L);
  }
  static bool Is(lua_State* L, int i) { return lua_isnoneornil(L, i) || lua_islightuserdata(L, i); }
  static void* Check(lua_State* L, int i) {
    if (lua_isnoneornil(L, i)) return nullptr;
    if (!lua_islightuserdata(L, i)) detail::TypeError(L, i, "light userdata");
    return lua_touserdata(L, i);
  }
  static std::string Name() { return "light userdata"; }
};

// ---- containers ----------------------------------------------------------------------------

template <class T>
struct Stack<std::optional<T>> {
  static constexpr bool kNilable = true;
  static void Push(lua_State* L, const std::optional<T>& v) {
    if (v) detail::PushArg(L, *v);
    else lua_pushnil(L);
  }
  static bool Is(lua_State* L, int i) { return lua_isnoneornil(L, i) || Stack<T>::Is(L, i); }
  static std::optional<T> Check(lua_State* L, int i) {
    // Only nil or a missing argument gives an empty optional; a value of the wrong type still
    // raises T's own error.
    if (lua_isnoneornil(L, i)) return std::nullopt;
    return std::optional<T>(Stack<T>::Check(L, i));
  }
  static std::string Name() { return Stack<T>::Name() + "?"; }
};

namespace detail {
[[noreturn]] void ElementError(lua_State* L, int index, const std::string& where, const std::string& expected,
                               int valueIndex);
std::string KeyText(lua_State* L, int keyIndex);
}  // namespace detail

template <class T, class A>
struct Stack<std::vector<T, A>> {
  static void Push(lua_State* L, const std::vector<T, A>& v) {
    // One slot for the table and one for the element being stored; a nested container reserves its
    // own.
    luaL_checkstack(L, 2, nullptr);
    lua_createtable(L, static_cast<int>(v.size()), 0);
    lua_Integer n = 0;
    for (const auto& e : v) {
      detail::PushArg(L, static_cast<const T&>(e));
      lua_rawseti(L, -2, ++n);
    }
  }
  static bool Is(lua_State* L, int i) {
    if (!lua_istable(L, i)) return false;
    // With a relative index such as -1, the pushes below would make it name the element instead of
    // the table.
    i = lua_absindex(L, i);
    luaL_checkstack(L, 2, nullptr);
    // The raw length ignores __len, and keys outside 1..n are not looked at.
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, i));
    for (lua_Integer k = 1; k <= n; ++k) {
      lua_rawgeti(L, i, k);
      const bool ok = Stack<T>::Is(L, -1);
      lua_pop(L, 1);
      if (!ok) return false;
    }
    return true;
  }
  static std::vector<T, A> Check(lua_State* L, int i) {
    if (!lua_istable(L, i)) detail::TypeError(L, i, Name());
    i = lua_absindex(L, i);
    luaL_checkstack(L, 2, nullptr);
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, i));
    std::vector<T, A> out;
    out.reserve(static_cast<size_t>(n));
    for (lua_Integer k = 1; k <= n; ++k) {
      lua_rawgeti(L, i, k);
      // Testing before converting lets the message name the element. A bad third entry reads
      // "element 3: string expected, got boolean" against the table's argument number, where Check
      // alone would name stack index -1.
      if (!Stack<T>::Is(L, -1)) detail::ElementError(L, i, "element " + std::to_string(k), Stack<T>::Name(), -1);
      out.push_back(Stack<T>::Check(L, -1));
      lua_pop(L, 1);
    }
    return out;
  }
  static std::string Name() {
    std::string n(1, '{');  // appended, not prefixed: GCC 12 warns wrongly on prefixing
    n += Stack<T>::Name();
    n += '}';
    return n;
  }
};

namespace detail {
// Keys of maps: strings (no number-to-string conversion, which would break `next`) or integers.
template <class K>
struct MapKey {
  static_assert(std::is_same_v<K, std::string> || std::is_integral_v<K>, "map keys are strings or integers");
  static bool Is(lua_State* L, int i) {
    // The integer branch needs lua_isinteger as well, because Stack<K>::Is alone would accept the
    // string key "1".
    if constexpr (std::is_same_v<K, std::string>) return lua_type(L, i) == LUA_TSTRING;
    else return lua_isinteger(L, i) && Stack<K>::Is(L, i);
  }
  static K Get(lua_State* L, int i) {
    if constexpr (std::is_same_v<K, std::string>) {
      size_t n = 0;
      const char* s = lua_tolstring(L, i, &n);
      // MapStack::Check has run Is on this key, so lua_tolstring cannot return null here.
      return std::string(s, n);
    } else {
      return Stack<K>::Check(L, i);
    }
  }
};

template <class M>
struct MapStack {
  using K = typename M::key_type;
  using V = typename M::mapped_type;
  static void Push(lua_State* L, const M& m) {
    // Table, key and value are on the stack together until lua_rawset takes the last two.
    luaL_checkstack(L, 3, nullptr);
    lua_createtable(L, 0, static_cast<int>(m.size()));
    for (const auto& [k, v] : m) {
      Stack<K>::Push(L, k);
      PushArg(L, v);
      // A value that pushes as nil, such as an empty optional, leaves its key out of the table.
      lua_rawset(L, -3);
    }
  }
  static bool Is(lua_State* L, int i) {
    if (!lua_istable(L, i)) return false;
    i = lua_absindex(L, i);
    luaL_checkstack(L, 3, nullptr);
    lua_pushnil(L);
    while (lua_next(L, i)) {
      if (!MapKey<K>::Is(L, -2) || !Stack<V>::Is(L, -1)) {
        // The early exit drops both value and key. The normal path below drops only the value,
        // because lua_next needs the key to find the following pair.
        lua_pop(L, 2);
        return false;
      }
      lua_pop(L, 1);
    }
    return true;
  }
  static M Check(lua_State* L, int i) {
    if (!lua_istable(L, i)) TypeError(L, i, Name());
    i = lua_absindex(L, i);
    luaL_checkstack(L, 3, nullptr);
    M out;
    lua_pushnil(L);
    while (lua_next(L, i)) {
      if (!MapKey<K>::Is(L, -2)) ElementError(L, i, "key", Stack<K>::Name(), -2);
      if (!Stack<V>::Is(L, -1)) ElementError(L, i, "field " + KeyText(L, -2), Stack<V>::Name(), -1);
      // Reading a numeric value as a string rewrites only the pushed copy, so the table keeps its
      // number.
      out.emplace(MapKey<K>::Get(L, -2), Stack<V>::Check(L, -1));
      lua_pop(L, 1);
    }
    return out;
  }
  static std::string Name() {
    std::string n(1, '{');
    n += Stack<K>::Name();
    n += ": ";
    n += Stack<V>::Name();
    n += '}';
    return n;
  }
};
}  // namespace detail

template <class K, class V, class C, class A>
struct Stack<std::map<K, V, C, A>> : detail::MapStack<std::map<K, V, C, A>> {};
template <class K, class V, class H, class E, class A>
struct Stack<std::unordered_map<K, V, H, E, A>> : detail::MapStack<std::unordered_map<K, V, H, E, A>> {};

// ---- references ----------------------------------------------------------------------------

template <>
struct Stack<Value> {
  static void Push(lua_State* L, const Value& v) { v.Push(L); }
  static bool Is(lua_State*, int) { return true; }
  static Value Check(lua_State* L, int i) { return Value::FromStack(L, i); }
  static std::string Name() { return "any"; }
};

template <>
struct Stack<Ref> {
  static void Push(lua_State* L, const Ref& r) { r.Push(L); }
  static bool Is(lua_State*, int) { return true; }
  // A missing argument gives a Ref with no environment, while an explicit nil gives one that
  // belongs to this environment and references nil.
  static Ref Check(lua_State* L, int i) { return lua_isnone(L, i) ? Ref() : Ref(L, i); }
  static std::string Name() { return "any"; }
};

template <>
struct Stack<Table> {
  static constexpr bool kNilable = true;
  static void Push(lua_State* L, const Table& t) { t.Push(L); }
  static bool Is(lua_State* L, int i) { return lua_isnoneornil(L, i) || lua_istable(L, i); }
  static Table Check(lua_State* L, int i) {
    if (lua_isnoneornil(L, i)) return Table();
    if (!lua_istable(L, i)) detail::TypeError(L, i, "table");
    return Table(L, i);
  }
  static std::string Name() { return "table"; }
};

template <>
struct Stack<Function> {
  static constexpr bool kNilable = true;
  static void Push(lua_State* L, const Function& f) { f.Push(L); }
  static bool Is(lua_State* L, int i) { return lua_isnoneornil(L, i) || lua_isfunction(L, i); }
  static Function Check(lua_State* L, int i) {
    // nil arrives as an empty Function. Calling that throws Lua::Error, so bound code tests IsNil
    // before it calls an optional callback.
    if (lua_isnoneornil(L, i)) return Function();
    if (!lua_isfunction(L, i)) detail::TypeError(L, i, "function");
    return Function(L, i);
  }
  static std::string Name() { return "function"; }
};

// ---- binding machinery: parameters, results, callables -------------------------------------

// Returned by a bound callable that pushed its results itself (it takes a lua_State* parameter).
struct Pushed {
  // Must equal the number of values the callable left on top of the stack, since PushResult
  // returns it to Lua as it is.
  int count;
};

// Trailing default arguments of a bound callable: .Method("Get", &T::Get, Lua::Defaults(1, true)).
// They apply when the argument is absent or nil.
template <class... D>
struct DefaultArgs {
  std::tuple<D...> values;
};
// Values are stored decayed: Defaults(1, "x") keeps an int and a const char*. A pointer given here
// must therefore stay valid as long as the callable, as a literal does.
template <class... D>
DefaultArgs<std::decay_t<D>...> Defaults(D&&... d) {
  return {std::tuple<std::decay_t<D>...>(std::forward<D>(d)...)};
}

namespace detail {

template <class P>
inline constexpr bool kIsState = std::is_same_v<std::remove_cvref_t<P>, lua_State*>;

// How a parameter of type P is read: class references stay references into the userdata;
// everything else is read as its plain type.
template <class P>
struct ArgOf {
  using D = std::remove_cvref_t<P>;
  // An int& would need a C++ int to write back to, and a Lua number offers none, so it is rejected
  // at compile time. A const int& compiles and refers to a copy held for the call.
  static_assert(!std::is_lvalue_reference_v<P> || std::is_const_v<std::remove_reference_t<P>> || ObjectType<D>,
                "non-const reference parameters are only supported for bound classes");
  using Stored = std::conditional_t<std::is_lvalue_reference_v<P> && ObjectType<D>, P, D>;
  // decltype(auto) keeps the T& that Check returns for bound classes; plain auto would copy the
  // object.
  static decltype(auto) Read(lua_State* L, int i) { return Stack<D>::Check(L, i); }
  static bool Is(lua_State* L, int i) { return Stack<D>::Is(L, i); }
  static std::string Name() { return Stack<D>::Name(); }
  static constexpr bool kOptional = IsOptional<D>::value;
};

// Lua stack index of each parameter (a lua_State* parameter takes none).
template <class... P>
constexpr std::array<int, sizeof...(P) + 1> Slots() {
  // For (T&, lua_State*, int) the result is {1, 0, 2, 2}: the object at 1, no slot for the state,
  // the int at 2, and two values in total.
  std::array<int, sizeof...(P) + 1> a{};
  int n = 0;
  size_t i = 0;
  ((a[i++] = kIsState<P> ? 0 : ++n), ...);
  a[sizeof...(P)] = n;  // the number of Lua values taken
  return a;
}

template <class R>
std::string ResultName() {
  using D = std::remove_cvref_t<R>;
  // A Pushed result adds nothing to the signature text, because its values are decided only when
  // the callable runs.
  if constexpr (std::is_void_v<R> || std::is_same_v<D, Pushed>) {
    return "";
  } else if constexpr (IsTuple<D>::value) {
    return [&]<size_t... I>(std::index_sequence<I...>) {
      std::string s;
      ((s += (I ? ", " : "") + Stack<std::remove_cvref_t<std::tuple_element_t<I, D>>>::Name()), ...);
      return " -> (" + s + ")";
    }(std::make_index_sequence<std::tuple_size_v<D>>{});
  } else {
    return " -> " + Stack<D>::Name();
  }
}

// Pushes the result of a call; returns the number of Lua values.
template <class R, class Call>
int PushResult(lua_State* L, Call&& call) {
  if constexpr (std::is_void_v<R>) {
    call();
    return 0;
  } else if constexpr (std::is_same_v<std::remove_cvref_t<R>, Pushed>) {
    return call().count;
  } else if constexpr (IsTuple<std::remove_cvref_t<R>>::value) {
    auto r = call();
    // Tuple order is the order of Lua's results: a tuple of int and string returns two values, the
    // int first.
    std::apply([L](auto&&... v) { (PushArg(L, v), ...); }, r);
    return static_cast<int>(std::tuple_size_v<std::remove_cvref_t<R>>);
  } else if constexpr (std::is_lvalue_reference_v<R>) {
    using D = std::remove_cvref_t<R>;
    // A result pushed by address gets no owner, so the object behind it has to stay alive on the
    // C++ side.
    if constexpr (ObjectType<D>) {
      // A const reference to a copyable value is copied; anything else is referenced.
      if constexpr (std::is_const_v<std::remove_reference_t<R>> && std::is_copy_constructible_v<D>)
        Stack<D>::Push(L, call());
      else
        Stack<D*>::Push(L, &call());
    } else {
      Stack<D>::Push(L, call());
    }
    return 1;
  } else {
    PushArg(L, call());
    return 1;
  }
}

template <class R, class Params, class F, class Defs>
struct FnCallable;

// Hides one callable and its defaults behind the function pointers of Callable, so callables with
// different signatures can be handled alike: matches tests the arguments on the stack, invoke runs
// the call and describe prints the signature. Invoke casts the base pointer back to this exact
// type, which is why the constructor sets the pointers itself.
template <class R, class... P, class F, class... D>
struct FnCallable<R, std::tuple<P...>, F, DefaultArgs<D...>> : Callable {
  static constexpr auto kSlots = Slots<P...>();
  static constexpr int kTaken = kSlots[sizeof...(P)];
  // Counts C++ parameters, not Lua slots. With three parameters and two defaults it is 1, so the
  // parameters numbered 1 and 2 from zero have defaults.
  static constexpr size_t kFirstDefault = sizeof...(P) - sizeof...(D);
  static_assert(sizeof...(D) <= sizeof...(P), "more defaults than parameters");

  // Mutable because Invoke sees the object as const, while a callable such as a mutable lambda may
  // change its own state when it is called.
  mutable F f;
  DefaultArgs<D...> defs;

  FnCallable(F fn, DefaultArgs<D...> d) : f(std::move(fn)), defs(std::move(d)) {
    invoke = &Invoke;
    matches = &Matches;
    describe = &Describe;
    params = typeid(std::tuple<P...>);
    maxArgs = kTaken;
    minArgs = MinArgs();
  }

  // For (T&, int, lua_State*, std::optional<int>) kTaken is 3. The walk from the end drops the
  // optional, skips the state and stops at the int, which gives 2.
  static constexpr int MinArgs() {
    // Trailing parameters with defaults or of optional type may be left out.
    int min = kTaken;
    bool trailing = true;
    size_t i = sizeof...(P);
    // The extra false keeps the array from having length zero when there are no parameters.
    constexpr bool optional[] = {ArgOf<P>::kOptional..., false};
    while (i > 0 && trailing) {
      --i;
      if (kSlots[i] == 0) continue;
      if (i >= kFirstDefault || optional[i]) --min;
      else trailing = false;
    }
    return min;
  }

  template <size_t I>
  using ParamAt = std::tuple_element_t<I, std::tuple<P...>>;

  template <size_t I>
  typename ArgOf<ParamAt<I>>::Stored ReadArg(lua_State* L) const {
    using Param = ParamAt<I>;
    // Fixed at compile time, so a missing argument does not shift the ones after it.
    constexpr int slot = kSlots[I];
    if constexpr (kIsState<Param>) {
      return L;
    } else {
      if constexpr (I >= kFirstDefault) {
        using Stored = typename ArgOf<Param>::Stored;
        const auto& d = std::get<I - kFirstDefault>(defs.values);
        static_assert(!std::is_reference_v<Stored> ||
                          std::is_same_v<std::remove_cvref_t<decltype(d)>, std::remove_cvref_t<Stored>>,
                      "a default for a reference parameter must have the parameter's type");
        // For a class reference parameter this is a reference into defs, which lives as long as
        // the callable. A value parameter gets a copy, so a call cannot alter the stored default.
        if (lua_isnoneornil(L, slot)) return static_cast<Stored>(d);
      }
      return ArgOf<Param>::Read(L, slot);
    }
  }

  template <size_t... I>
  int Call([[maybe_unused]] lua_State* L, std::index_sequence<I...>) const {
    // Braced initialisation reads the arguments left to right.
    std::tuple<typename ArgOf<P>::Stored...> args{ReadArg<I>(L)...};
    // args lives until the result has been pushed, so a callable may return a reference to
    // something it took as const std::string&. The decltype(auto) keeps that reference instead of
    // copying it.
    return PushResult<R>(L, [&]() -> decltype(auto) { return std::apply(f, std::move(args)); });
  }

  static int Invoke(lua_State* L, const Callable* c) {
    return static_cast<const FnCallable*>(c)->Call(L, std::index_sequence_for<P...>{});
  }

  static bool Matches(lua_State* L, const Callable* c) {
    const int top = lua_gettop(L);
    // An explicit nil counts as an argument: f(a, nil) has a top of 2. One argument too many rules
    // the overload out just as one too few does.
    if (top < c->minArgs || top > c->maxArgs) return false;
    return MatchAll(L, std::index_sequence_for<P...>{});
  }
  template <size_t... I>
  static bool MatchAll([[maybe_unused]] lua_State* L, std::index_sequence<I...>) {
    // Goes left to right and stops at the first parameter that does not fit.
    return (MatchOne<I>(L) && ...);
  }
  template <size_t I>
  static bool MatchOne(lua_State* L) {
    using Param = ParamAt<I>;
    if constexpr (kIsState<Param>) {
      return true;
    } else {
      constexpr int slot = kSlots[I];
      // nil in a defaulted position fits whatever the parameter's type is, since ReadArg will put
      // the default there.
      if (I >= kFirstDefault && lua_isnoneornil(L, slot)) return true;
      return ArgOf<Param>::Is(L, slot);
    }
  }

  template <class Param>
  static std::string ParamName() {
    if constexpr (kIsState<Param>) return "";
    else return ArgOf<Param>::Name();
  }

  // Gives text such as "(integer, boolean=default)". With skipSelf the parameter at slot 1 is left
  // out, so a method shows only what a caller writes between the parentheses of obj:name().
  static std::string Describe(bool skipSelf) {
    const std::string names[] = {ParamName<P>()..., ""};
    std::string s = "(";
    bool first = true;
    for (size_t i = 0; i < sizeof...(P); ++i) {
      if (kSlots[i] == 0 || (skipSelf && kSlots[i] == 1)) continue;
      s += (first ? "" : ", ") + names[i] + (i >= kFirstDefault ? "=default" : "");
      first = false;
    }
    return s + ")" + ResultName<R>();
  }
};

// Deduction of a callable's result and parameters.
template <class M>
struct MemberFn;
// const, noexcept and & belong to a member function's type, so one pattern cannot match them all
// and each listed combination gets its own specialisation. kConst decides whether MakeMethod takes
// the object as const T& or T&.
#define HALVORN_LUA_MEMBER_FN(QUAL, CONST)                   \
  template <class R, class C, class... A>                    \
  struct MemberFn<R (C::*)(A...) QUAL> {                     \
    using Ret = R;                                           \
    using Class = C;                                         \
    using Args = std::tuple<A...>;                           \
    static constexpr bool kConst = CONST;                    \
  };
HALVORN_LUA_MEMBER_FN(, false)
HALVORN_LUA_MEMBER_FN(const, true)
HALVORN_LUA_MEMBER_FN(noexcept, false)
HALVORN_LUA_MEMBER_FN(const noexcept, true)
HALVORN_LUA_MEMBER_FN(&, false)
HALVORN_LUA_MEMBER_FN(const&, true)
#undef HALVORN_LUA_MEMBER_FN

template <class F, class = void>
struct FnTraits;
template <class R, class... A>
struct FnTraits<R (*)(A...)> {
  using Ret = R;
  using Args = std::tuple<A...>;
};
template <class R, class... A>
struct FnTraits<R (*)(A...) noexcept> : FnTraits<R (*)(A...)> {};
// Fits lambdas and functors with exactly one operator(). When it is overloaded or a template, its
// address is ambiguous and this specialisation drops out.
template <class F>
struct FnTraits<F, std::void_t<decltype(&F::operator())>> {
  using Ret = typename MemberFn<decltype(&F::operator())>::Ret;
  using Args = typename MemberFn<decltype(&F::operator())>::Args;
};

template <class T, class Tuple>
struct Prepend;
// Puts the object in front of a member function's own parameters: for void f(int) on T the list
// becomes (T&, int), which gives the object slot 1 and the int slot 2.
template <class T, class... A>
struct Prepend<T, std::tuple<A...>> {
  using type = std::tuple<T, A...>;
};

// A raw lua_CFunction bound as a member: it sees the Lua stack as it is.
struct RawCallable : Callable {
  lua_CFunction fn;
  // Accepts every argument list and count, so as one of several overloads it matches whatever
  // reaches it; testing the arguments is left to the function.
  explicit RawCallable(lua_CFunction f) : fn(f) {
    invoke = [](lua_State* L, const Callable* c) { return static_cast<const RawCallable*>(c)->fn(L); };
    matches = [](lua_State*, const Callable*) { return true; };
    describe = [](bool) { return std::string("(...)"); };
    minArgs = 0;
    maxArgs = std::numeric_limits<int>::max();
  }
};

// A lambda without captures that takes lua_State* and returns int converts to lua_CFunction as
// well. It then counts as raw: its int is the number of results it pushed, not a value to push.
template <class F>
inline constexpr bool kIsRaw = std::is_convertible_v<F, lua_CFunction>;

// A callable bound as a free function: parameters read from index 1.
template <class F, class... D>
std::unique_ptr<Callable> MakeFunction(F f, DefaultArgs<D...> defs = {}) {
  if constexpr (kIsRaw<F>) {
    // Defaults have no effect on this branch, since a raw function reads the stack itself.
    return std::make_unique<RawCallable>(static_cast<lua_CFunction>(f));
  } else {
    using Tr = FnTraits<std::decay_t<F>>;
    return std::make_unique<FnCallable<typename Tr::Ret, typename Tr::Args, std::decay_t<F>, DefaultArgs<D...>>>(
        std::move(f), std::move(defs));
  }
}

// A callable bound as a method of T: a member function takes self (T&) at index 1; any other
// callable takes its parameters as they are (its first one is the object).
template <class T, class F, class... D>
std::unique_ptr<Callable> MakeMethod(F f, DefaultArgs<D...> defs = {}) {
  if constexpr (std::is_member_function_pointer_v<F>) {
    using M = MemberFn<F>;
    // The member may be declared in a base of T. The object is still read as T, so an inherited
    // method can be bound without registering the base.
    static_assert(std::is_base_of_v<typename M::Class, T>, "method of another class");
    using Self = std::conditional_t<M::kConst, const T&, T&>;
    using Params = typename Prepend<Self, typename M::Args>::type;
    // std::apply treats a member function pointer as a call on the first tuple element, so the
    // object read from index 1 becomes this and the rest become the arguments.
    return std::make_unique<FnCallable<typename M::Ret, Params, F, DefaultArgs<D...>>>(f, std::move(defs));
  } else {
    // A lambda such as [](T& self, int n) already names the object as its first parameter, so
    // nothing has to be put in front.
    return MakeFunction(std::move(f), std::move(defs));
  }
}

// std::function values pushed to Lua: a closure over a heap callable owned by a userdata.
int PushHeldCallable(lua_State* L, std::unique_ptr<Callable> c);

}  // namespace detail

template <class R, class... A>
struct Stack<std::function<R(A...)>> {
  static constexpr bool kNilable = true;
  static void Push(lua_State* L, const std::function<R(A...)>& fn) {
    if (!fn) {
      lua_pushnil(L);
      return;
    }
    // The callable holds a copy of fn, so assigning to the C++ variable later does not change what
    // Lua calls.
    detail::PushHeldCallable(L, detail::MakeFunction(fn));
  }
  static bool Is(lua_State* L, int i) { return Stack<Function>::Is(L, i); }
  static std::function<R(A...)> Check(lua_State* L, int i) {
    Function f = Stack<Function>::Check(L, i);
    // nil becomes an empty std::function, which C++ code can test in the usual way before calling.
    if (f.IsNil()) return {};
    // A function of an environment that has been disposed since is an absent one: not called,
    // the result type's empty value.
    return [f](A... args) -> R {
      if (!f.Usable()) [[unlikely]] {
        if constexpr (std::is_void_v<R>) return;
        else if constexpr (std::is_default_constructible_v<R>) return R{};
        else detail::ThrowNotLive(f.Core().get());
      }
      // The call runs on the environment's main lua_State, even when the function was handed over
      // from a coroutine. A Lua error comes out of the std::function as Lua::Error.
      if constexpr (std::is_void_v<R>) f.template Call<void>(std::forward<A>(args)...);
      else return f.template Call<R>(std::forward<A>(args)...);
    };
  }
  static std::string Name() { return "function"; }
};

// ---- template bodies of Value, Table and Function ------------------------------------------

namespace detail {

template <class A>
void PushArg(lua_State* L, A&& a) {
  using D = std::decay_t<A>;
  // A char* would match no specialisation, since the pointer form is for classes alone, so it goes
  // through const char*.
  if constexpr (std::is_same_v<D, char*>) {
    Stack<const char*>::Push(L, a);
  } else if constexpr (ObjectType<D>) {
    // A temporary is moved into the box and an lvalue is copied. In the other branch Lua gets the
    // address of a, so that object must stay alive for as long as Lua uses it.
    if constexpr (std::is_copy_constructible_v<D> && !std::is_base_of_v<Engine::Object, D>)
      Stack<D>::Push(L, std::forward<A>(a));
    else
      Stack<D*>::Push(L, &a);
  } else {
    Stack<D>::Push(L, std::forward<A>(a));
  }
}

// The mismatch error of Read, kept out of line so the read itself stays small.
[[noreturn]] void ThrowReadError(lua_State* L, int index, int top, const char* what, const std::string& expected);

// May run outside a protected call, where a raised Lua error would reach the panic function and
// abort the process. The type is therefore tested with Get or Is before Check runs, and a mismatch
// leaves as a C++ exception.
template <class T>
inline T Read(lua_State* L, int index, int top, const char* what) {
  static_assert(!std::is_same_v<T, std::string_view> && !std::is_same_v<T, const char*>,
                "a view would outlive the Lua value; read a std::string");
  if constexpr (std::is_same_v<T, Value>) {
    Value v = Value::FromStack(L, index);
    lua_settop(L, top);
    return v;
  } else {
    if constexpr (HasGet<T>) {
      T out{};
      if (Stack<T>::Get(L, index, out)) [[likely]] {
        lua_settop(L, top);
        return out;
      }
    } else if (Stack<T>::Is(L, index)) {
      // Is has passed, yet copying an object or allocating memory can still throw, so the stack is
      // put back on that path too.
      try {
        T out = Stack<T>::Check(L, index);
        lua_settop(L, top);
        return out;
      } catch (...) {
        lua_settop(L, top);
        throw;
      }
    }
    ThrowReadError(L, index, top, what, Stack<T>::Name());
  }
}

// For a fixed count Lua itself pads missing results with nil and drops surplus ones, so a tuple of
// three finds three slots even when the function returned one value. Only a vector asks for
// however many there are.
template <class R>
constexpr int ResultCount() {
  if constexpr (std::is_void_v<R>) return 0;
  else if constexpr (std::is_same_v<R, std::vector<Value>>) return LUA_MULTRET;
  else if constexpr (IsTuple<R>::value) return static_cast<int>(std::tuple_size_v<R>);
  else return 1;
}

// Takes the results starting at `first`; the stack goes back to `top`.
template <class R>
R TakeResults(lua_State* L, int first, int top) {
  if constexpr (std::is_void_v<R>) {
    lua_settop(L, top);
  } else if constexpr (std::is_same_v<R, std::vector<Value>>) {
    std::vector<Value> out;
    // Without results last is first - 1, so the reserve asks for 0 and the loop does not run.
    const int last = lua_gettop(L);
    out.reserve(static_cast<size_t>(last - first + 1));
    for (int i = first; i <= last; ++i) out.push_back(Value::FromStack(L, i));
    lua_settop(L, top);
    return out;
  } else if constexpr (IsTuple<R>::value) {
    return [&]<size_t... I>(std::index_sequence<I...>) {
      const int now = lua_gettop(L);  // reads in between leave the stack as it is
      try {
        // Passing now as the top keeps the later results in place: with first 7, a tuple of two
        // reads slots 7 and 8. Only after the last read does the stack drop to top.
        R out{Read<std::tuple_element_t<I, R>>(L, first + static_cast<int>(I), now, "Lua result")...};
        lua_settop(L, top);
        return out;
      } catch (...) {
        lua_settop(L, top);
        throw;
      }
    }(std::make_index_sequence<std::tuple_size_v<R>>{});
  } else {
    return Read<R>(L, first, top, "Lua result");
  }
}

}  // namespace detail

// Lays out the stack as handler at top + 1, function at top + 2 and the arguments above. After the
// call the results begin at top + 2, where the function was.
template <class R, class PushArgs>
R Function::Run(int nargs, PushArgs&& pushArgs) const {
  // Throws for an empty or disposed reference, which is why PushOwn below needs no test of its
  // own.
  lua_State* L = this->L();
  // Held until the results have been read. If the called code disposes its own environment, the
  // lua_State must not close before TakeResults is done with it.
  detail::CallScope scope(detail::CoreOf(L));
  const int top = lua_gettop(L);
  // The fixed limit comes first, so nargs + 3 cannot overflow. lua_checkstack reports failure by
  // its result, where luaL_checkstack would raise a Lua error that nothing here catches.
  if (nargs > 1000000 || !lua_checkstack(L, nargs + 3)) throw Error("Lua stack overflow");
  lua_pushcfunction(L, detail::Traceback);
  PushOwn(L);
  try {
    // Can throw midway, for example on a class that is not registered or a reference from another
    // environment. The handler, the function and the arguments pushed so far are then dropped.
    pushArgs(L);
  } catch (...) {
    lua_settop(L, top);
    throw;
  }
  if (lua_pcall(L, nargs, detail::ResultCount<R>(), top + 1) != LUA_OK) detail::ThrowCallError(L, top);
  return detail::TakeResults<R>(L, top + 2, top);
}

template <class R, class... A>
R Function::Call(A&&... args) const {
  // The comma fold pushes from left to right. The argument count is sizeof...(A) because each
  // argument becomes exactly one Lua value; a tuple or vector is not spread out.
  return Run<R>(static_cast<int>(sizeof...(A)),
                [&]([[maybe_unused]] lua_State* L) { (detail::PushArg(L, std::forward<A>(args)), ...); });
}

template <class R>
R Function::CallList(const std::vector<Value>& args) const {
  // Clamped so that a huge size cannot wrap in the cast to int: 3000000000 values become 1000001,
  // which Run rejects before it pushes anything.
  return Run<R>(static_cast<int>(std::min<size_t>(args.size(), 1000001)), [&](lua_State* L) {
    for (const Value& v : args) v.Push(L);
  });
}

// Tries a raw read first and makes a protected call only when the field is nil and the table has a
// metatable, because only then can __index run. Both ways leave the value at top + 2.
template <class V, class K>
V Table::Get(const K& key) const {
  lua_State* L = this->L();
  if (IsNil()) throw Error("attempt to index a nil table reference");
  const int top = lua_gettop(L);
  luaL_checkstack(L, 4, nullptr);
  Push(L);
  try {
    detail::PushArg(L, key);
  } catch (...) {
    lua_settop(L, top);
    throw;
  }
  // A nil without a metatable is final. lua_getmetatable pushes nothing in that case, so the nil
  // is still at top + 2, where Read turns it into an empty V or throws if V has none.
  if (lua_rawget(L, top + 1) != LUA_TNIL || !lua_getmetatable(L, top + 1))
    return detail::Read<V>(L, top + 2, top, "table field");
  // A metatable may supply the field: index it in protected mode.
  lua_settop(L, top);
  // Needed from here on, because an __index function may dispose the environment while it runs.
  detail::CallScope scope(detail::CoreOf(L));
  lua_pushcfunction(L, detail::GetThunk);
  Push(L);
  detail::PushArg(L, key);
  detail::ProtectedCall(L, top, 2, 1);
  return detail::Read<V>(L, top + 2, top, "table field");
}

// Ignores metatables, so no Lua code can run during the lookup and neither a protected call nor a
// CallScope is needed.
template <class V, class K>
V Table::RawGet(const K& key) const {
  lua_State* L = this->L();
  if (IsNil()) throw Error("attempt to index a nil table reference");
  const int top = lua_gettop(L);
  luaL_checkstack(L, 3, nullptr);
  Push(L);
  try {
    detail::PushArg(L, key);
  } catch (...) {
    lua_settop(L, top);
    throw;
  }
  lua_rawget(L, top + 1);
  return detail::Read<V>(L, top + 2, top, "table field");
}

// Runs in protected mode even for a plain table, because __newindex may run Lua code and a nil or
// NaN key raises an error. On a table without __newindex, a nil value removes the field.
template <class K, class V>
void Table::Set(const K& key, const V& value) const {
  lua_State* L = this->L();
  if (IsNil()) throw Error("attempt to index a nil table reference");
  const int top = lua_gettop(L);
  // Room for the thunk, table, key and value, plus the handler that ProtectedCall slides in below
  // them.
  luaL_checkstack(L, 5, nullptr);
  detail::CallScope scope(detail::CoreOf(L));
  lua_pushcfunction(L, detail::SetThunk);
  try {
    Push(L);
    detail::PushArg(L, key);
    detail::PushArg(L, value);
  } catch (...) {
    lua_settop(L, top);
    throw;
  }
  detail::ProtectedCall(L, top, 3, 0);
  // A call without results still leaves the handler at top + 1; this removes it.
  lua_settop(L, top);
}

// The whole walk along a path such as "a.b.c" happens inside one protected call, so __index works
// at each step. A nil on the way ends the walk as nil, while indexing a number raises an error
// that arrives as Lua::Error.
template <class V>
V Table::GetPath(std::string_view path) const {
  lua_State* L = this->L();
  if (IsNil()) throw Error("attempt to index a nil table reference");
  const int top = lua_gettop(L);
  luaL_checkstack(L, 4, nullptr);
  detail::CallScope scope(detail::CoreOf(L));
  lua_pushcfunction(L, detail::PathGetThunk);
  Push(L);
  lua_pushlstring(L, path.data(), path.size());
  detail::ProtectedCall(L, top, 2, 1);
  return detail::Read<V>(L, top + 2, top, "table field");
}

template <class R, class... A>
R Table::Call(std::string_view name, A&&... args) const {
  // Get honours __index, so a function inherited through a metatable is found. Reading a Value
  // first, not a Function, lets the error name both the field and the type it really has.
  auto fn = Get<Value>(name);
  if (fn.GetType() != Value::Type::Function)
    throw Error("field '" + std::string(name) + "' is not a function (a " + fn.TypeName() + " value)");
  return fn.template As<Function>().template Call<R>(std::forward<A>(args)...);
}

template <class R, class... A>
R Table::CallMethod(std::string_view name, A&&... args) const {
  auto fn = Get<Value>(name);
  if (fn.GetType() != Value::Type::Function)
    throw Error("method '" + std::string(name) + "' is not a function (a " + fn.TypeName() + " value)");
  // Passes the table itself first, as t:name(...) does in Lua.
  return fn.template As<Function>().template Call<R>(*this, std::forward<A>(args)...);
}

// Walks a table's pairs for a range-based for, holding the current key and value as Values. It
// points at the Table object and does not copy the reference, so that object must outlive the
// loop; iterating over a temporary's begin() alone would not do.
class Table::Iterator {
 public:
  using value_type = std::pair<Value, Value>;
  using difference_type = std::ptrdiff_t;

  Iterator() = default;
  const value_type& operator*() const { return current_; }
  const value_type* operator->() const { return &current_; }
  Iterator& operator++() {
    Next();
    return *this;
  }
  // Made for the comparison with end(): two iterators over the same Table object compare equal
  // wherever they stand.
  friend bool operator==(const Iterator& a, const Iterator& b) { return a.table_ == b.table_; }

 private:
  friend class Table;
  // Steps at once, because operator* only returns current_ and a fresh iterator has to hold the
  // first pair already.
  explicit Iterator(const Table* t) : table_(t) { Next(); }
  void Next();

  const Table* table_ = nullptr;  // null at the end
  value_type current_;
};

inline Table::Iterator Table::begin() const {
  // A nil reference iterates like an empty table, where Get and Set would throw.
  if (IsNil()) return Iterator();
  return Iterator(this);
}
inline Table::Iterator Table::end() const { return Iterator(); }

template <class T>
bool Value::Is() const {
  // Performs the whole conversion and throws the result away, so it agrees with As by
  // construction. For a long table read as a vector that is real work, so call As directly when
  // the value is needed anyway.
  try {
    (void)As<T>();
    return true;
  } catch (const Error&) {
    return false;
  }
}

template <class T>
T Value::As() const {
  using D = std::remove_cvref_t<T>;
  static_assert(!std::is_same_v<D, std::string_view> && !std::is_same_v<D, const char*>,
                "a view would outlive the value; convert to std::string");
  if constexpr (std::is_same_v<D, Value>) {
    return *this;
  } else if constexpr (detail::IsOptional<D>::value) {
    if (IsNil()) return std::nullopt;
    return D(As<typename D::value_type>());
  } else if constexpr (std::is_same_v<D, bool>) {
    if (type_ != Type::Boolean) Mismatch("boolean");
    return std::get<bool>(v_);
  } else if constexpr (std::is_integral_v<D>) {
    int64_t v = 0;
    if (type_ == Type::Integer) {
      v = std::get<int64_t>(v_);
    } else if (type_ == Type::Number) {
      const double d = std::get<double>(v_);
      // The negated range test also catches NaN, for which both comparisons are false. The upper
      // bound is exclusive because 2^63 does not fit an int64_t; 3.0 passes as 3 and 3.5 throws.
      if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0) || d != std::floor(d))
        throw Error("number has no integer representation");
      v = static_cast<int64_t>(d);
    } else {
      // Numeric strings are refused here, although Stack's Convert accepts "10" straight from the
      // Lua stack.
      Mismatch("integer");
    }
    if constexpr (std::is_signed_v<D>) {
      if (v < static_cast<int64_t>(std::numeric_limits<D>::min()) || v > static_cast<int64_t>(std::numeric_limits<D>::max()))
        throw Error("integer out of range");
    } else {
      // The sign is tested first: -1 cast to uint64_t equals that type's maximum and would pass
      // the second test for a uint64_t.
      if (v < 0 || static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<D>::max()))
        throw Error("integer out of range");
    }
    return static_cast<D>(v);
  } else if constexpr (std::is_floating_point_v<D>) {
    if (type_ == Type::Integer) return static_cast<D>(std::get<int64_t>(v_));
    if (type_ == Type::Number) return static_cast<D>(std::get<double>(v_));
    Mismatch("number");
  } else if constexpr (std::is_same_v<D, std::string>) {
    if (type_ == Type::String) return std::get<std::string>(v_);
    // Integer 1 gives "1" while float 1.0 gives "1.0", so the text still shows which kind of
    // number it was.
    if (type_ == Type::Integer) return std::to_string(std::get<int64_t>(v_));
    if (type_ == Type::Number) return detail::NumberToString(std::get<double>(v_));
    Mismatch("string");
  } else if constexpr (std::is_enum_v<D>) {
    // Follows the integer rules above, range test included, for the enum's underlying type.
    return static_cast<D>(As<std::underlying_type_t<D>>());
  } else if constexpr (std::is_same_v<D, Table>) {
    if (IsNil()) return Table();
    if (type_ != Type::Table) Mismatch("table");
    return std::get<Table>(v_);
  } else if constexpr (std::is_same_v<D, Function>) {
    if (IsNil()) return Function();
    if (type_ != Type::Function) Mismatch("function");
    return std::get<Function>(v_);
  } else {
    // What is left are the types that need the Lua value itself, such as bound classes, pointers,
    // containers and std::function. The value goes onto the main stack and is read like a call
    // result.
    const Ref* r = GetRef();
    if (!r) {
      if constexpr (detail::Nilable<D>) {
        // nil becomes a null pointer or an empty std::function. A std::vector is not Nilable, so
        // for it nil is a mismatch and not an empty list.
        if (IsNil()) return D{};
      }
      Mismatch(Stack<D>::Name().c_str());
    }
    lua_State* L = r->L();
    const int top = lua_gettop(L);
    r->Push(L);
    return detail::Read<D>(L, top + 1, top, "value");
  }
}

}  // namespace Lua
