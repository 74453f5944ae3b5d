// Fuzzes CJson as scripts use it on texts from the network: decode, then encode what decoded.
#include <cstddef>
#include <cstdint>

#include "platform/lua/CJson.h"
#include "tools/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fuzz::Script([](Fuzz::BoundedLua& lua) {
    Lua::RegisterCJson(lua.State());
    lua.Run(R"lua(
      local cjson = require("CJson")
      function run(text)
        local ok, value = pcall(cjson.decode, text)
        if ok then pcall(cjson.encode, value) end
      end
    )lua");
  }).Call("run", Fuzz::Text(data, size));
  return 0;
}
