#pragma once
// The socket client's main-thread side. Until the socket client is built it only holds the Lua
// module table that the soft restart drops.
#include <optional>

#include "platform/lua/Table.h"

namespace Halvorn {

class NetworkManager {
 public:
  // Drops the Lua module table and the three cached Lua functions.
  static void DisposeLuaTable();
  static bool HasLuaTable() { return luaTable_.has_value(); }
  static void SetLuaTable(Lua::Table table) { luaTable_ = std::move(table); }

 private:
  static inline std::optional<Lua::Table> luaTable_;
};

}  // namespace Halvorn
