#pragma once
#include <string>

// Conversion between Lua tables and dynamic messages; the field mapping is described in LuaPb.h.

#include "platform/lua/pb/DescriptorRegistry.h"

#include <google/protobuf/message.h>
#include <lua.hpp>

namespace Lua::Pb {

// Fills `message` from the Lua table at `index`. Raises a Lua error naming the field path for a
// value it cannot store.
void EncodeTable(lua_State* L, int index, TypeSet& types, google::protobuf::Message& message);

// Pushes a new table holding the fields set in `message`.
void PushMessage(lua_State* L, const google::protobuf::Message& message);

// Where a map entry's message value fails its required fields (an entry sent without its value
// reads as the empty default), or empty when none does: such bytes decode to nothing the encoder
// would take back.
std::string MissingMapValue(const google::protobuf::Message& message);

}  // namespace Lua::Pb
