/*
 * Converts between Lua tables and protobuf messages through reflection, so it needs no generated
 * classes. Encoding starts at `EncodeTable`, whose `Encoder` walks the table with `Fill`, `Field`,
 * `Map` and `Store`, calling itself again for nested messages while a shared path and depth
 * counter follow the position. A value that does not fit ends in a Lua error carrying that path,
 * and the message keeps what was stored before it. `PushMessage` goes the other way, with
 * `Decoder` leaving one new table on the Lua stack. `MissingMapValue` only inspects a message and
 * touches no Lua state.
 */
#include "platform/lua/pb/MessageCodec.h"

#include <google/protobuf/stubs/common.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace Lua::Pb {

namespace gpb = google::protobuf;
using Cpp = gpb::FieldDescriptor::CppType;

namespace {

// The parser stops at this depth too, so whatever encodes also decodes.
constexpr int kMaxDepth = 100;

// Serves a single `EncodeTable` call. A failure leaves `path_` and `depth_` as they were at that
// moment, so an instance must not be used again after an error.
class Encoder {
 public:
  Encoder(lua_State* L, TypeSet& types, const gpb::Descriptor* root)
      : L_(L), types_(types), root_(root) {}

  // `table` must be an absolute stack index, because the loop keeps a key and a value above it.
  // Keys that are not strings, and string keys that name no field of `type`, are skipped without
  // an error.
  void Fill(int table, gpb::Message& message, const MessageType& type) {
    if (++depth_ > kMaxDepth) {
      Fail("tables nested deeper than " + std::to_string(kMaxDepth) + " levels");
    }
    // Covers this loop's key and value plus the key and value `Map` holds above them. Nested
    // messages come back through `Fill` and reserve their own slots.
    luaL_checkstack(L_, 4, "pb.encode");
    lua_pushnil(L_);
    while (lua_next(L_, table) != 0) {
      // Testing the type first matters: `lua_tolstring` would turn a number key into a string in
      // place, and `lua_next` would then lose its position in the table.
      if (lua_type(L_, -2) == LUA_TSTRING) {
        size_t length = 0;
        const char* key = lua_tolstring(L_, -2, &length);
        if (auto it = type.fields.find({key, length}); it != type.fields.end()) {
          // Pushed before the value is looked at, so that an error raised inside `Field` can name
          // this field.
          path_.push_back({it->second});
          Field(message, it->second, lua_gettop(L_));
          path_.pop_back();
        }
      }
      // Drops the value but leaves the key, which `lua_next` needs to find the next pair.
      lua_pop(L_, 1);
    }
    --depth_;
  }

 private:
  // One step of the path to the value being stored, for error messages.
  struct Step {
    enum Kind { Plain, Index, Key, KeyItself };
    // For a map entry this stays the map field itself, not the entry's key or value field.
    const gpb::FieldDescriptor* field;
    Kind kind = Plain;
    lua_Integer index = 0;  // array position, or the stack slot of the map key
  };

  // Picks the container handling for a field. Maps are tested first because protobuf also reports
  // them as repeated fields.
  void Field(gpb::Message& message, const gpb::FieldDescriptor* field, int value) {
    if (field->is_map()) {
      Map(message, field, value);
    } else if (field->is_repeated()) {
      CheckType(value, LUA_TTABLE, "table");
      // The raw length ignores `__len`. Should the counted range contain a nil, the element fails
      // its type check in `Store`, so a hole is reported as, say, `items[2]` and not silently
      // closed up.
      const lua_Integer count = static_cast<lua_Integer>(lua_rawlen(L_, value));
      for (lua_Integer i = 1; i <= count; ++i) {
        // `path_.back()` is looked up anew on each turn, since nested fields push onto `path_` and
        // may reallocate it.
        path_.back().kind = Step::Index;
        path_.back().index = i;
        lua_rawgeti(L_, value, i);
        Store(message, field, lua_gettop(L_), true);
        lua_pop(L_, 1);
      }
    } else {
      // `real_containing_oneof` leaves out the synthetic oneof behind a proto3 `optional` field.
      // Without the check a second member would silently replace the first, and `lua_next` has no
      // defined order, so which one survived would be arbitrary.
      const gpb::OneofDescriptor* oneof = field->real_containing_oneof();
      if (oneof != nullptr && message.GetReflection()->HasOneof(message, oneof)) {
        const gpb::FieldDescriptor* other =
            message.GetReflection()->GetOneofFieldDescriptor(message, oneof);
        Fail("'" + other->name() + "' of the same oneof '" + oneof->name() + "' is set too");
      }
      Store(message, field, value, false);
    }
  }

  // Handles a map as the repeated entry messages it is in reflection, storing key and value
  // through `Store` so that both get the same checks as ordinary fields.
  void Map(gpb::Message& message, const gpb::FieldDescriptor* field, int value) {
    CheckType(value, LUA_TTABLE, "table");
    // Each entry is a message of its own on the wire, a level the parser counts.
    if (++depth_ > kMaxDepth) {
      Fail("tables nested deeper than " + std::to_string(kMaxDepth) + " levels");
    }
    const gpb::FieldDescriptor* keyField = field->message_type()->map_key();
    const gpb::FieldDescriptor* valueField = field->message_type()->map_value();
    lua_pushnil(L_);
    while (lua_next(L_, value) != 0) {
      const int top = lua_gettop(L_);
      gpb::Message* entry = message.GetReflection()->AddMessage(&message, field, &types_.Factory());
      // Records the stack slot and not the key's text, so the text is built only if an error
      // occurs. The slot stays valid because the key is popped no earlier than the next
      // `lua_next`.
      path_.back().index = top - 1;
      path_.back().kind = Step::KeyItself;
      Store(*entry, keyField, top - 1, false);
      // From here an error concerns the value, so the path reads `tags["a"]` without the `(map
      // key)` suffix.
      path_.back().kind = Step::Key;
      Store(*entry, valueField, top, false);
      lua_pop(L_, 1);
    }
    --depth_;
  }

  // Stores the Lua value at `value` into `field`: appended when `add`, else set.
  void Store(gpb::Message& message, const gpb::FieldDescriptor* field, int value, bool add) {
    const gpb::Reflection* r = message.GetReflection();
    gpb::Message* m = &message;
    switch (field->cpp_type()) {
      case Cpp::CPPTYPE_INT32: {
        auto v = static_cast<int32_t>(Integer(value, field, INT32_MIN, INT32_MAX));
        add ? r->AddInt32(m, field, v) : r->SetInt32(m, field, v);
        break;
      }
      case Cpp::CPPTYPE_INT64: {
        auto v = static_cast<int64_t>(Integer(value, field, LUA_MININTEGER, LUA_MAXINTEGER));
        add ? r->AddInt64(m, field, v) : r->SetInt64(m, field, v);
        break;
      }
      case Cpp::CPPTYPE_UINT32: {
        auto v = static_cast<uint32_t>(Integer(value, field, 0, UINT32_MAX));
        add ? r->AddUInt32(m, field, v) : r->SetUInt32(m, field, v);
        break;
      }
      case Cpp::CPPTYPE_UINT64: {
        uint64_t v = Unsigned64(value, field);
        add ? r->AddUInt64(m, field, v) : r->SetUInt64(m, field, v);
        break;
      }
      case Cpp::CPPTYPE_FLOAT: {
        auto v = Float(value, field);
        add ? r->AddFloat(m, field, v) : r->SetFloat(m, field, v);
        break;
      }
      case Cpp::CPPTYPE_DOUBLE: {
        double v = Number(value);
        add ? r->AddDouble(m, field, v) : r->SetDouble(m, field, v);
        break;
      }
      case Cpp::CPPTYPE_BOOL: {
        CheckType(value, LUA_TBOOLEAN, "boolean");
        bool v = lua_toboolean(L_, value) != 0;
        add ? r->AddBool(m, field, v) : r->SetBool(m, field, v);
        break;
      }
      case Cpp::CPPTYPE_STRING: {
        std::string v = String(value, field);
        add ? r->AddString(m, field, std::move(v)) : r->SetString(m, field, std::move(v));
        break;
      }
      case Cpp::CPPTYPE_ENUM: {
        int v = EnumNumber(value, field);
        add ? r->AddEnumValue(m, field, v) : r->SetEnumValue(m, field, v);
        break;
      }
      case Cpp::CPPTYPE_MESSAGE: {
        CheckType(value, LUA_TTABLE, "table");
        // The submessage is attached before it is filled, so an empty table `{}` still marks a
        // singular field as present or appends an empty element.
        gpb::Message* sub = add ? r->AddMessage(m, field, &types_.Factory())
                                : r->MutableMessage(m, field, &types_.Factory());
        Fill(value, *sub, types_.Of(field->message_type()));
        break;
      }
    }
  }

  // Accepts integers and floats with an exact integer value: 3.0 gives 3, while 3.5 is refused.
  // The range check is what keeps the callers' narrowing casts lossless; for int32, 2147483648 is
  // refused.
  lua_Integer Integer(int value, const gpb::FieldDescriptor* field, lua_Integer min,
                      lua_Integer max) {
    // `lua_tointegerx` would also accept a numeric string such as "3"; this check keeps strings
    // out.
    CheckType(value, LUA_TNUMBER, "number");
    int exact = 0;
    lua_Integer v = lua_tointegerx(L_, value, &exact);
    if (exact == 0 || v < min || v > max) {
      Fail(Describe(value) + " is not a valid " + field->type_name());
    }
    return v;
  }

  uint64_t Unsigned64(int value, const gpb::FieldDescriptor* field) {
    CheckType(value, LUA_TNUMBER, "number");
    int exact = 0;
    lua_Integer v = lua_tointegerx(L_, value, &exact);
    if (exact != 0) {
      return static_cast<uint64_t>(v);  // the integer's 64 bits, so -1 is the largest value
    }
    // Floats from 2^63 up to 2^64 have no Lua integer but do have a uint64.
    lua_Number n = lua_tonumber(L_, value);
    // The upper bound is exclusive because 2^64 itself does not fit and casting it would be
    // undefined. NaN fails the comparisons and ends in the error below.
    if (n >= 0x1p63 && n < 0x1p64 && std::floor(n) == n) {
      return static_cast<uint64_t>(n);
    }
    Fail(Describe(value) + " is not a valid " + field->type_name());
  }

  // Infinities and NaN pass through. A finite value beyond float's range, such as 1e39, is
  // refused, while ordinary loss of precision is accepted.
  float Float(int value, const gpb::FieldDescriptor* field) {
    lua_Number n = Number(value);
    if (std::isfinite(n) && std::fabs(n) > std::numeric_limits<float>::max()) {
      Fail(Describe(value) + " is not a valid " + field->type_name());
    }
    return static_cast<float>(n);
  }

  // Lua integers are accepted too and become floating point, so large ones may round:
  // 9007199254740993 is stored as 9007199254740992.
  lua_Number Number(int value) {
    CheckType(value, LUA_TNUMBER, "number");
    return lua_tonumber(L_, value);
  }

  // Numbers are refused, not converted. That also protects map keys, which `lua_tolstring` would
  // otherwise change in place during `lua_next`. The explicit length keeps embedded zero bytes.
  std::string String(int value, const gpb::FieldDescriptor* field) {
    CheckType(value, LUA_TSTRING, "string");
    size_t length = 0;
    const char* text = lua_tolstring(L_, value, &length);
    // proto3 strings must be UTF-8: parsers reject the message otherwise.
    if (field->type() == gpb::FieldDescriptor::TYPE_STRING &&
        field->file()->syntax() == gpb::FileDescriptor::SYNTAX_PROTO3 &&
        !gpb::internal::IsStructurallyValidUTF8(text, static_cast<int>(length))) {
      Fail("string is not valid UTF-8 (a bytes field takes any bytes)");
    }
    return std::string(text, length);
  }

  // A string is looked up as a value name, so "1" is not taken as the number 1.
  int EnumNumber(int value, const gpb::FieldDescriptor* field) {
    const gpb::EnumDescriptor* type = field->enum_type();
    if (lua_type(L_, value) == LUA_TSTRING) {
      size_t length = 0;
      const char* name = lua_tolstring(L_, value, &length);
      const gpb::EnumValueDescriptor* found = types_.FindEnumValue(type, {name, length});
      if (found == nullptr) {
        Fail("'" + std::string(name, length) + "' is not a value of enum " + type->full_name());
      }
      return found->number();
    }
    // Checked ahead of `Integer` so that the error offers both accepted forms and not just
    // "number".
    if (lua_type(L_, value) != LUA_TNUMBER) {
      FailType(value, "enum name or number");
    }
    auto number = static_cast<int>(Integer(value, field, INT32_MIN, INT32_MAX));
    // proto3 enums are open: any number is kept. proto2 ones only hold their declared values.
    if (type->file()->syntax() != gpb::FileDescriptor::SYNTAX_PROTO3 &&
        type->FindValueByNumber(number) == nullptr) {
      Fail(std::to_string(number) + " is not a value of enum " + type->full_name());
    }
    return number;
  }

  void CheckType(int value, int luaType, const char* expected) {
    if (lua_type(L_, value) != luaType) {
      FailType(value, expected);
    }
  }

  [[noreturn]] void FailType(int value, const char* expected) {
    Fail(std::string("expected ") + expected + ", got " + luaL_typename(L_, value));
  }

  // Raises text such as `pb.encode: pkg.Msg: field 'items[2].id': expected number, got string`. It
  // must run while the map keys on the path are still on the Lua stack, since `Path` reads them
  // there.
  [[noreturn]] void Fail(const std::string& what) {
    std::string text = "pb.encode: " + root_->full_name();
    if (!path_.empty()) {
      text += ": field '";
      text += Path();
      text += '\'';
    }
    text += ": ";
    text += what;
    lua_pushlstring(L_, text.data(), text.size());
    lua_error(L_);  // unwinds this frame too, so `text` is freed
    std::abort();  // lua_error does not return; this tells the compiler so
  }

  // Joins the steps with dots. A plain step gives the bare name, an array step adds its position
  // counted from 1, and a map step adds the key as `Describe` renders it.
  std::string Path() {
    std::string path;
    for (const Step& step : path_) {
      if (!path.empty()) {
        path += '.';
      }
      path += step.field->name();
      if (step.kind == Step::Plain) {
        continue;
      }
      path += '[';
      path += step.kind == Step::Index ? std::to_string(step.index)
                                       : Describe(static_cast<int>(step.index));
      path += ']';
      if (step.kind == Step::KeyItself) {
        path += " (map key)";
      }
    }
    return path;
  }

  // A short text for the Lua value at `index`, strings quoted.
  std::string Describe(int index) {
    luaL_checkstack(L_, 2, "pb.encode");
    size_t length = 0;
    // Pushes a converted copy and leaves the original alone, so describing a map key does not
    // disturb it. It honours `__tostring`, so Lua code may run here.
    const char* text = luaL_tolstring(L_, index, &length);
    const bool quoted = lua_type(L_, index) == LUA_TSTRING;
    std::string out;
    if (quoted) {
      out += '"';
    }
    // Copied before the pop below, since `text` belongs to the string on the Lua stack.
    out.append(text, length);
    if (quoted) {
      out += '"';
    }
    lua_pop(L_, 1);
    return out;
  }

  lua_State* L_;
  TypeSet& types_;
  const gpb::Descriptor* root_;
  // One step per field being stored, outermost first.
  std::vector<Step> path_;
  // Counts the open `Fill` and `Map` calls: a message held in a map adds two levels, one for the
  // entry and one for the message.
  int depth_ = 0;
};

// Each method leaves exactly one more value on the Lua stack than it found, except that `Message`
// also consumes nothing of what lies below.
class Decoder {
 public:
  explicit Decoder(lua_State* L) : L_(L) {}

  void Message(const gpb::Message& message) {
    // At most five slots are in use at once: the message table, a field name, a container table,
    // and a map entry's key and value. Nested messages reserve again.
    luaL_checkstack(L_, 6, "pb.decode");
    const gpb::Reflection* r = message.GetReflection();
    std::vector<const gpb::FieldDescriptor*> fields;
    // Lists only fields that are set, so absent ones have no key in the table and read as nil in
    // Lua.
    r->ListFields(message, &fields);
    lua_createtable(L_, 0, static_cast<int>(fields.size()));
    for (const gpb::FieldDescriptor* field : fields) {
      if (field->is_extension()) {
        continue;
      }
      lua_pushlstring(L_, field->name().data(), field->name().size());
      if (field->is_map()) {
        Map(message, field);
      } else if (field->is_repeated()) {
        const int count = r->FieldSize(message, field);
        lua_createtable(L_, count, 0);
        for (int i = 0; i < count; ++i) {
          Value(message, field, i);
          // Protobuf counts elements from 0 and Lua from 1.
          lua_rawseti(L_, -2, i + 1);
        }
      } else {
        Value(message, field, -1);
      }
      lua_rawset(L_, -3);
    }
  }

 private:
  void Map(const gpb::Message& message, const gpb::FieldDescriptor* field) {
    const gpb::Reflection* r = message.GetReflection();
    const gpb::FieldDescriptor* keyField = field->message_type()->map_key();
    const gpb::FieldDescriptor* valueField = field->message_type()->map_value();
    const int count = r->FieldSize(message, field);
    lua_createtable(L_, 0, count);
    for (int i = 0; i < count; ++i) {
      // An entry's key and value are read even when left at their defaults on the wire.
      const gpb::Message& entry = r->GetRepeatedMessage(message, field, i);
      Value(entry, keyField, -1);
      Value(entry, valueField, -1);
      // Map keys are integers, booleans or strings, so the nil and NaN keys that Lua refuses
      // cannot occur.
      lua_rawset(L_, -3);
    }
  }

  // Pushes element `i` of a repeated field, or the value of a singular one when `i` is negative.
  void Value(const gpb::Message& message, const gpb::FieldDescriptor* field, int i) {
    const gpb::Reflection* r = message.GetReflection();
    const bool one = i < 0;
    switch (field->cpp_type()) {
      case Cpp::CPPTYPE_INT32:
        lua_pushinteger(L_, one ? r->GetInt32(message, field) : r->GetRepeatedInt32(message, field, i));
        break;
      case Cpp::CPPTYPE_INT64:
        lua_pushinteger(L_, one ? r->GetInt64(message, field) : r->GetRepeatedInt64(message, field, i));
        break;
      case Cpp::CPPTYPE_UINT32:
        lua_pushinteger(L_, one ? r->GetUInt32(message, field) : r->GetRepeatedUInt32(message, field, i));
        break;
      case Cpp::CPPTYPE_UINT64:
        // Keeps the 64 bits: values from 2^63 up appear negative in Lua, the largest as -1, and
        // `Unsigned64` turns them back when encoding.
        lua_pushinteger(L_, static_cast<lua_Integer>(one ? r->GetUInt64(message, field)
                                                         : r->GetRepeatedUInt64(message, field, i)));
        break;
      case Cpp::CPPTYPE_FLOAT:
        lua_pushnumber(L_, one ? r->GetFloat(message, field) : r->GetRepeatedFloat(message, field, i));
        break;
      case Cpp::CPPTYPE_DOUBLE:
        lua_pushnumber(L_, one ? r->GetDouble(message, field) : r->GetRepeatedDouble(message, field, i));
        break;
      case Cpp::CPPTYPE_BOOL:
        lua_pushboolean(L_, one ? r->GetBool(message, field) : r->GetRepeatedBool(message, field, i));
        break;
      case Cpp::CPPTYPE_STRING: {
        // Must outlive the push: the reference returned may point into `scratch` or into the
        // message.
        std::string scratch;
        const std::string& v = one ? r->GetStringReference(message, field, &scratch)
                                   : r->GetRepeatedStringReference(message, field, i, &scratch);
        lua_pushlstring(L_, v.data(), v.size());
        break;
      }
      case Cpp::CPPTYPE_ENUM: {
        int number = one ? r->GetEnumValue(message, field) : r->GetRepeatedEnumValue(message, field, i);
        const gpb::EnumValueDescriptor* value = field->enum_type()->FindValueByNumber(number);
        // Declared values become their names and undeclared numbers stay numbers; `EnumNumber`
        // accepts either form.
        if (value != nullptr) {
          lua_pushlstring(L_, value->name().data(), value->name().size());
        } else {
          lua_pushinteger(L_, number);
        }
        break;
      }
      case Cpp::CPPTYPE_MESSAGE:
        Message(one ? r->GetMessage(message, field) : r->GetRepeatedMessage(message, field, i));
        break;
    }
  }

  lua_State* L_;
};

}  // namespace

// The index is made absolute first, because a relative one such as -1 would refer to another slot
// once `Fill` pushes its loop key.
void EncodeTable(lua_State* L, int index, TypeSet& types, gpb::Message& message) {
  const gpb::Descriptor* descriptor = message.GetDescriptor();
  Encoder(L, types, descriptor).Fill(lua_absindex(L, index), message, types.Of(descriptor));
}

void PushMessage(lua_State* L, const gpb::Message& message) {
  Decoder(L).Message(message);
}

// Searches depth first and returns the first hit. If submessage `a` has a map `m` whose second
// entry is incomplete, the result is `a.m (entry 2)`.
std::string MissingMapValue(const gpb::Message& message) {
  const gpb::Reflection* r = message.GetReflection();
  std::vector<const gpb::FieldDescriptor*> fields;
  r->ListFields(message, &fields);
  for (const gpb::FieldDescriptor* field : fields) {
    if (field->cpp_type() != Cpp::CPPTYPE_MESSAGE || field->is_extension()) continue;
    if (field->is_map()) {
      const gpb::FieldDescriptor* valueField = field->message_type()->map_value();
      // Scalar map values have no required fields and no nested maps to search.
      if (valueField->cpp_type() != Cpp::CPPTYPE_MESSAGE) continue;
      for (int i = 0; i < r->FieldSize(message, field); ++i) {
        const gpb::Message& entry = r->GetRepeatedMessage(message, field, i);
        // An absent value reads as the default message, which lacks the required fields.
        const gpb::Message& value = entry.GetReflection()->GetMessage(entry, valueField);
        // Names the entry by its position counted from 1, not by its key. A complete value is
        // still searched for maps further down.
        if (!value.IsInitialized()) return field->name() + " (entry " + std::to_string(i + 1) + ")";
        if (std::string inner = MissingMapValue(value); !inner.empty()) return field->name() + "." + inner;
      }
    } else if (field->is_repeated()) {
      for (int i = 0; i < r->FieldSize(message, field); ++i)
        if (std::string inner = MissingMapValue(r->GetRepeatedMessage(message, field, i)); !inner.empty())
          return field->name() + "." + inner;
    } else if (std::string inner = MissingMapValue(r->GetMessage(message, field)); !inner.empty()) {
      return field->name() + "." + inner;
    }
  }
  return {};
}

}  // namespace Lua::Pb
