#pragma once
// Lua::Value: one Lua value held in C++ — nil, boolean, integer, number, string, a table or
// function reference, a full userdata or coroutine (as a Ref), or a light userdata. It is the
// "object" the framework hands to and takes from Lua. As<T>() converts with clear errors.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "platform/lua/Function.h"
#include "platform/lua/Table.h"

namespace Lua {

class Value {
 public:
  enum class Type { Nil, Boolean, Integer, Number, String, Table, Function, Userdata, LightUserdata, Thread };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : type_(Type::Boolean), v_(b) {}
  template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>, int> = 0>
  Value(I i) : type_(Type::Integer), v_(static_cast<int64_t>(i)) {}
  template <class E, std::enable_if_t<std::is_enum_v<E>, int> = 0>
  Value(E e) : type_(Type::Integer), v_(static_cast<int64_t>(e)) {}
  Value(double d) : type_(Type::Number), v_(d) {}
  Value(float f) : type_(Type::Number), v_(static_cast<double>(f)) {}
  Value(std::string s) : type_(Type::String), v_(std::move(s)) {}
  Value(std::string_view s) : type_(Type::String), v_(std::string(s)) {}
  Value(const char* s) : type_(Type::String), v_(std::string(s)) {}
  Value(Table t);
  Value(Function f);

  // The value at `index` of L.
  static Value FromStack(lua_State* L, int index);
  // Pushes it onto L; Lua::Error for a reference of a disposed or another environment.
  void Push(lua_State* L) const;

  Type GetType() const { return type_; }
  // "nil", "boolean", "integer", "number", "string", "table", "function", "userdata", "thread".
  const char* TypeName() const;
  bool IsNil() const { return type_ == Type::Nil; }

  // Converts to T: bool, integers (exact), floating point, std::string (numbers are formatted as
  // Lua does), enums, std::optional<T> (nil gives none), Table, Function, Ref, and for values
  // that live in an environment every type the binding reads. Lua::Error on mismatch.
  template <class T>
  T As() const;
  // True when As<T>() would succeed.
  template <class T>
  bool Is() const;

  // The reference behind a table, function, userdata or thread value (empty otherwise).
  const Ref* GetRef() const;
  void* GetLightUserdata() const { return type_ == Type::LightUserdata ? std::get<void*>(v_) : nullptr; }

  // Same type and equal (references: raw-equal Lua values).
  friend bool operator==(const Value& a, const Value& b);

 private:
  Value(Type t, Ref r) : type_(t), v_(std::move(r)) {}
  Value(void* p) : type_(Type::LightUserdata), v_(p) {}
  [[noreturn]] void Mismatch(const char* expected) const;

  Type type_ = Type::Nil;
  std::variant<std::monostate, bool, int64_t, double, std::string, Table, Function, Ref, void*> v_;
};

}  // namespace Lua

#include "platform/lua/Stack.h"
