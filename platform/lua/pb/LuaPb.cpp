/*
 * Exposes protobuf encoding and decoding to Lua as a table of four functions. Opening the library
 * creates or finds one DescriptorRegistry userdata per state and binds it to each function as an
 * upvalue. Encode and decode take the current type set, look up the message type, and go through a
 * dynamic message between Lua table and bytes. Encode raises its errors, while decode returns nil
 * and a text for bad input once the type is known.
 */
#include "platform/lua/pb/LuaPb.h"

#include "platform/lua/pb/DescriptorRegistry.h"
#include "platform/lua/pb/MessageCodec.h"

#include <climits>
#include <memory>
#include <new>
#include <string>

namespace {

using Lua::Pb::DescriptorRegistry;
using Lua::Pb::MessageType;
using Lua::Pb::TypeSet;

// Registry slot of the state's DescriptorRegistry userdata (the address is the key).
const char kRegistryKey = 0;
const char* const kRegistryMeta = "Halvorn.pb.Registry";

// Works only inside functions registered by luaopen_pb, which have the registry userdata as their
// first upvalue.
DescriptorRegistry& RegistryOf(lua_State* L) {
  return *static_cast<DescriptorRegistry*>(lua_touserdata(L, lua_upvalueindex(1)));
}

// As a finalizer it gets the userdata as argument 1. It runs only the destructor, because Lua owns
// and frees the memory block.
int CollectRegistry(lua_State* L) {
  static_cast<DescriptorRegistry*>(lua_touserdata(L, 1))->~DescriptorRegistry();
  return 0;
}

// The result points into types, so the caller must keep its shared_ptr for as long as it uses the
// type. luaL_error does not return, so the dereference below never sees null.
const MessageType& CheckType(lua_State* L, TypeSet& types, const char* function) {
  size_t length = 0;
  const char* name = luaL_checklstring(L, 1, &length);
  const MessageType* type = types.FindMessage({name, length});
  if (type == nullptr) {
    luaL_error(L, "%s: unknown message type '%s'", function, name);
  }
  return *type;
}

int Load(lua_State* L) {
  size_t length = 0;
  const char* bytes = luaL_checklstring(L, 1, &length);
  std::string error;
  if (RegistryOf(L).Load({bytes, length}, error)) {
    lua_pushboolean(L, 1);
    return 1;
  }
  lua_pushboolean(L, 0);
  lua_pushlstring(L, error.data(), error.size());
  return 2;
}

int Encode(lua_State* L) {
  // Held for the whole call: a pb.clear run by a finalizer meanwhile cannot free these types.
  std::shared_ptr<TypeSet> types = RegistryOf(L).Current();
  const MessageType& type = CheckType(L, *types, "pb.encode");
  luaL_checktype(L, 2, LUA_TTABLE);
  std::unique_ptr<google::protobuf::Message> message(type.prototype->New());
  Lua::Pb::EncodeTable(L, 2, *types, *message);
  // Checked before serializing, so a message lacking required fields raises an error and yields no
  // bytes.
  if (!message->IsInitialized()) {
    std::string missing = message->InitializationErrorString();
    return luaL_error(L, "pb.encode: %s: missing required fields: %s",
                      type.descriptor->full_name().c_str(), missing.c_str());
  }
  // This call also caches the sizes that SerializeWithCachedSizesToArray reads, so the message
  // must not change between the two.
  const size_t size = message->ByteSizeLong();
  if (size > INT_MAX) {
    return luaL_error(L, "pb.encode: %s: message of %I bytes is too large",
                      type.descriptor->full_name().c_str(), static_cast<lua_Integer>(size));
  }
  luaL_Buffer buffer;
  // Reserves exactly size bytes in a Lua buffer, so the message is written straight into it
  // without a string in between.
  char* out = luaL_buffinitsize(L, &buffer, size);
  message->SerializeWithCachedSizesToArray(reinterpret_cast<uint8_t*>(out));
  luaL_pushresultsize(&buffer, size);
  return 1;
}

// Reports bad input as two results, nil and the text, so a script can handle it without pcall.
int DecodeFailure(lua_State* L, const std::string& text) {
  lua_pushnil(L);
  lua_pushlstring(L, text.data(), text.size());
  return 2;
}

int Decode(lua_State* L) {
  std::shared_ptr<TypeSet> types = RegistryOf(L).Current();
  const MessageType& type = CheckType(L, *types, "pb.decode");
  size_t length = 0;
  const char* bytes = luaL_checklstring(L, 2, &length);
  const std::string& name = type.descriptor->full_name();
  // Comes before the parse, which takes its length as an int.
  if (length > Lua::Pb::kMaxInputBytes) {
    return DecodeFailure(L, "pb.decode: " + name + ": message of " + std::to_string(length) +
                                " bytes exceeds the limit of " +
                                std::to_string(Lua::Pb::kMaxInputBytes));
  }
  std::unique_ptr<google::protobuf::Message> message(type.prototype->New());
  // The partial parse does not look at required fields, so malformed bytes and missing fields get
  // separate messages.
  if (!message->ParsePartialFromArray(bytes, static_cast<int>(length))) {
    return DecodeFailure(L, "pb.decode: " + name + ": malformed message bytes");
  }
  if (!message->IsInitialized()) {
    return DecodeFailure(L, "pb.decode: " + name + ": missing required fields: " +
                                message->InitializationErrorString());
  }
  // An empty text means no map value lacks its required fields; otherwise the text goes into the
  // error.
  if (std::string where = Lua::Pb::MissingMapValue(*message); !where.empty()) {
    return DecodeFailure(L, "pb.decode: " + name + ": map value without its required fields: " + where);
  }
  Lua::Pb::PushMessage(L, *message);
  return 1;
}

int Clear(lua_State* L) {
  // An explicit nil counts as no argument, so pb.clear(nil) unloads everything too. This form
  // returns no value, unlike the named one.
  if (lua_isnoneornil(L, 1)) {
    RegistryOf(L).Clear();
    return 0;
  }
  size_t length = 0;
  const char* name = luaL_checklstring(L, 1, &length);
  lua_pushboolean(L, RegistryOf(L).Drop({name, length}));
  return 1;
}

// Pushes the state's registry userdata, creating it on first use.
void PushRegistry(lua_State* L) {
  // The lookup leaves its result on the stack, so an existing registry is already pushed when this
  // returns.
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kRegistryKey) != LUA_TNIL) {
    return;
  }
  lua_pop(L, 1);
  // The metatable is pushed whether or not it is new; a nonzero result means it was just created
  // and still needs its finalizer.
  if (luaL_newmetatable(L, kRegistryMeta) != 0) {
    lua_pushcfunction(L, CollectRegistry);
    lua_setfield(L, -2, "__gc");
  }
  void* memory = lua_newuserdatauv(L, sizeof(DescriptorRegistry), 0);
  new (memory) DescriptorRegistry();
  // The finalizer goes on only once the object exists.
  lua_rotate(L, -2, 1);
  lua_setmetatable(L, -2);
  // lua_rawsetp pops its value, so a copy is stored and the original stays on the stack for the
  // caller.
  lua_pushvalue(L, -1);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &kRegistryKey);
}

const luaL_Reg kFunctions[] = {
    {"load", Load}, {"encode", Encode}, {"decode", Decode}, {"clear", Clear}, {nullptr, nullptr}};

}  // namespace

int luaopen_pb(lua_State* L) {
  PushRegistry(L);
  luaL_newlibtable(L, kFunctions);
  // Puts the userdata above the new table, where luaL_setfuncs expects upvalues. It pops the
  // userdata and leaves the table as the result, with all four functions sharing the one registry.
  lua_rotate(L, -2, 1);
  luaL_setfuncs(L, kFunctions, 1);
  return 1;
}
