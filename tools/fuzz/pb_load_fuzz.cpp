// Fuzzes "pb" descriptor load: a serialized FileDescriptorSet loaded beside the common test file
// (so imports of it resolve); each message type the set names is then decoded from no bytes and
// encoded from an empty table, and everything is unloaded.
#include <cstddef>
#include <cstdint>
#include <string>

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/stubs/logging.h>

#include "platform/lua/pb/LuaPb.h"
#include "tools/fuzz/FuzzSupport.h"

namespace {

// Appends the full names of a message and its nested ones to the table on top of the stack.
void AddNames(const std::string& scope, const google::protobuf::DescriptorProto& message, lua_State* L, int& count) {
  if (count >= 32) return;
  const std::string name = scope + "." + message.name();
  lua_pushlstring(L, name.data(), name.size());
  lua_rawseti(L, -2, ++count);
  for (const auto& nested : message.nested_type()) AddNames(name, nested, L, count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fuzz::BoundedLua& lua = Fuzz::Script([](Fuzz::BoundedLua& lua) {
    google::protobuf::SetLogHandler(nullptr);
    lua.State().AddBuildin("pb", &luaopen_pb);
    lua.SetGlobal("COMMON", Fuzz::ReadFile(HALVORN_PB_FIXTURES "/common.pb"));
    lua.Run(R"lua(
      local pb = require("pb")
      function run(bytes)
        pb.clear()
        assert(pb.load(COMMON))
        if pb.load(bytes) then
          for _, name in ipairs(NAMES) do
            pcall(pb.decode, name, "")
            pcall(pb.encode, name, {})
          end
        end
      end
    )lua");
  });
  // The message names, as far as the set parses.
  lua_State* L = lua.State().L();
  lua_newtable(L);
  google::protobuf::FileDescriptorSet set;
  if (set.ParseFromArray(data, static_cast<int>(size))) {
    int count = 0;
    for (const auto& file : set.file())
      for (const auto& message : file.message_type())
        AddNames(file.package().empty() ? "" : "." + file.package(), message, L, count);
  }
  lua_setglobal(L, "NAMES");
  lua.Call("run", Fuzz::Text(data, size));
  return 0;
}
