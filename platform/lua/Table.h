#pragma once
// A reference to a Lua table: fields by string or integer key, length, iteration, and calls of
// the functions it holds. Reads and writes honour metatables (__index, __newindex); errors they
// raise come back as Lua::Error. Handle semantics: copies refer to the same table.
#include <cstdint>
#include <string_view>

#include "platform/lua/Ref.h"

namespace Lua {

class Value;

class Table : public Ref {
 public:
  Table() = default;
  // The value at `index` must be a table or nil (a nil reference), else Lua::Error.
  Table(lua_State* L, int index);
  // A new empty table in L's environment.
  static Table Create(lua_State* L, int arraySize = 0, int hashSize = 0);

  // t[key]; V is any type the binding reads (Value by default).
  template <class V = Value, class K>
  V Get(const K& key) const;
  // t[key] without metatables.
  template <class V = Value, class K>
  V RawGet(const K& key) const;
  // t[key] = value.
  template <class K, class V>
  void Set(const K& key, const V& value) const;
  // t.a.b.c for "a.b.c"; nil when a step is nil.
  template <class V = Value>
  V GetPath(std::string_view path) const;
  // The raw length (#t without __len).
  int64_t Length() const;

  // t.name(args...): a plain call of the function in field `name`.
  template <class R = Value, class... A>
  R Call(std::string_view name, A&&... args) const;
  // t:name(args...): the same with the table as first argument.
  template <class R = Value, class... A>
  R CallMethod(std::string_view name, A&&... args) const;

  // Key/value pairs in `next` order; the table must not gain keys while iterating.
  class Iterator;
  Iterator begin() const;
  Iterator end() const;
};

}  // namespace Lua

#include "platform/lua/Value.h"
