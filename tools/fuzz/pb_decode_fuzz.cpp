// Fuzzes "pb" decode: message bytes (as the game server sends them) decoded into a table for one
// of the test messages, chosen by the first byte. Whatever decodes must encode again, and that
// encoding must decode.
#include <cstddef>
#include <cstdint>

#include <google/protobuf/stubs/logging.h>

#include "platform/lua/pb/LuaPb.h"
#include "tools/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fuzz::Script([](Fuzz::BoundedLua& lua) {
    google::protobuf::SetLogHandler(nullptr);
    lua.State().AddBuildin("pb", &luaopen_pb);
    lua.SetGlobal("DESCRIPTORS", Fuzz::ReadFile(HALVORN_PB_FIXTURES "/main.pb"));
    lua.Run(R"lua(
      local pb = require("pb")
      assert(pb.load(DESCRIPTORS))
      local types = {"test.p3.Scalars", "test.p3.Repeated", "test.p3.Maps", "test.p3.Node", "test.p3.Tree",
                     "test.p3.Choice", "test.p3.Presence", "test.p2.Login", "test.p2.Batch", "test.common.Point"}
      local function refused(message)
        message = tostring(message)
        return message:find("fuzz budget", 1, true) or message:find("not enough memory", 1, true)
      end
      function run(bytes)
        local name = types[(bytes:byte(1) or 0) % #types + 1]
        local value = pb.decode(name, bytes:sub(2))
        if value == nil then return end
        local ok, again = pcall(pb.encode, name, value)
        if not ok then
          if refused(again) then return end
          return name .. ": a decoded table does not encode: " .. tostring(again)
        end
        local ok2, back = pcall(pb.decode, name, again)
        if ok2 and back == nil then return name .. ": its own encoding does not decode" end
      end
    )lua");
  }).Call("run", Fuzz::Text(data, size));
  return 0;
}
