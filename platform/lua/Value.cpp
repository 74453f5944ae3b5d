/*
 * Moves single Lua values between a Lua stack and C++ and implements the references to tables and
 * functions. FromStack and Push are inverses over one type tag and one variant. Tables, functions,
 * userdata and threads travel as references, which GetRef hands out in a uniform way, while other
 * values are copied. The functions that push onto the stack themselves, apart from Push, pop what
 * they pushed before returning normally.
 */
#include "platform/lua/Value.h"

namespace Lua {

// An empty reference leaves the value as Nil, so a Table tag set here always comes with a non-nil
// reference.
Value::Value(Table t) {
  if (!t.IsNil()) {
    type_ = Type::Table;
    v_ = std::move(t);
  }
}

Value::Value(Function f) {
  if (!f.IsNil()) {
    type_ = Type::Function;
    v_ = std::move(f);
  }
}

Value Value::FromStack(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TBOOLEAN: return Value(static_cast<bool>(lua_toboolean(L, index)));
    case LUA_TNUMBER:
      // Lua has one number type with two subtypes: 3 becomes Integer and 3.0 becomes Number, and
      // Push restores the same subtype.
      if (lua_isinteger(L, index)) return Value(static_cast<int64_t>(lua_tointeger(L, index)));
      return Value(static_cast<double>(lua_tonumber(L, index)));
    case LUA_TSTRING: {
      size_t n = 0;
      // The explicit length keeps strings with embedded zero bytes whole.
      const char* s = lua_tolstring(L, index, &n);
      return Value(std::string(s, n));
    }
    case LUA_TTABLE: return Value(Table(L, index));
    case LUA_TFUNCTION: return Value(Function(L, index));
    case LUA_TUSERDATA: return Value(Type::Userdata, Ref(L, index));
    case LUA_TTHREAD: return Value(Type::Thread, Ref(L, index));
    case LUA_TLIGHTUSERDATA: return Value(lua_touserdata(L, index));
    // Nil and an index past the top of the stack both end up as a Nil value.
    default: return Value();
  }
}

void Value::Push(lua_State* L) const {
  switch (type_) {
    case Type::Nil: lua_pushnil(L); break;
    case Type::Boolean: lua_pushboolean(L, std::get<bool>(v_)); break;
    case Type::Integer: lua_pushinteger(L, std::get<int64_t>(v_)); break;
    case Type::Number: lua_pushnumber(L, std::get<double>(v_)); break;
    case Type::String: {
      const auto& s = std::get<std::string>(v_);
      lua_pushlstring(L, s.data(), s.size());
      break;
    }
    case Type::LightUserdata: lua_pushlightuserdata(L, std::get<void*>(v_)); break;
    // Only the four reference types get here, and GetRef is non-null for each of them.
    default: GetRef()->Push(L); break;
  }
}

const char* Value::TypeName() const {
  switch (type_) {
    case Type::Nil: return "nil";
    case Type::Boolean: return "boolean";
    case Type::Integer: return "integer";
    case Type::Number: return "number";
    case Type::String: return "string";
    case Type::Table: return "table";
    case Type::Function: return "function";
    case Type::Userdata: return "userdata";
    case Type::LightUserdata: return "light userdata";
    case Type::Thread: return "thread";
  }
  return "?";
}

const Ref* Value::GetRef() const {
  switch (type_) {
    case Type::Table: return &std::get<Table>(v_);
    case Type::Function: return &std::get<Function>(v_);
    case Type::Userdata:
    case Type::Thread: return &std::get<Ref>(v_);
    default: return nullptr;
  }
}

bool operator==(const Value& a, const Value& b) {
  // Tags must match first, so Integer 1 and Number 1.0 differ here although Lua calls them equal.
  // Userdata and Thread share one variant alternative, so the tag also tells those apart.
  if (a.type_ != b.type_) return false;
  if (const Ref* r = a.GetRef()) return *r == *b.GetRef();
  return a.v_ == b.v_;
}

void Value::Mismatch(const char* expected) const {
  throw Error(std::string(expected) + " expected, got " + TypeName());
}

Table::Table(lua_State* L, int index) : Ref(L, index) {
  const int t = lua_type(L, index);
  // Nil and absent values pass the check and give a nil reference, which callers detect with
  // IsNil.
  if (t != LUA_TTABLE && t != LUA_TNIL && t != LUA_TNONE)
    throw Error(std::string("table expected, got ") + luaL_typename(L, index));
}

Table Table::Create(lua_State* L, int arraySize, int hashSize) {
  lua_createtable(L, arraySize, hashSize);
  // The reference is taken while the table is still on the stack; popping first would leave it
  // open to collection.
  Table t(L, -1);
  lua_pop(L, 1);
  return t;
}

int64_t Table::Length() const {
  lua_State* L = this->L();
  if (IsNil()) throw Error("attempt to get the length of a nil table reference");
  Push(L);
  // The raw length ignores a __len metamethod.
  const auto n = static_cast<int64_t>(lua_rawlen(L, -1));
  lua_pop(L, 1);
  return n;
}

void Table::Iterator::Next() {
  lua_State* L = table_->L();
  const int top = lua_gettop(L);
  luaL_checkstack(L, 4, nullptr);
  detail::CallScope scope(detail::CoreOf(L));
  lua_pushcfunction(L, detail::NextThunk);
  table_->Push(L);
  // The previous key drives the step; a default-constructed current_ pushes nil, which asks for
  // the first pair.
  current_.first.Push(L);
  detail::ProtectedCall(L, top, 2, LUA_MULTRET);
  // The pair is read from top + 2 and top + 3, so fewer than three slots above top means the
  // traversal is over. Clearing table_ and current_ then marks the end state.
  if (lua_gettop(L) < top + 3) {
    lua_settop(L, top);
    table_ = nullptr;
    current_ = {};
    return;
  }
  current_ = {Value::FromStack(L, top + 2), Value::FromStack(L, top + 3)};
  lua_settop(L, top);
}

Function::Function(lua_State* L, int index) : Ref(L, index) {
  const int t = lua_type(L, index);
  if (t != LUA_TFUNCTION && t != LUA_TNIL && t != LUA_TNONE)
    throw Error(std::string("function expected, got ") + luaL_typename(L, index));
}

}  // namespace Lua
