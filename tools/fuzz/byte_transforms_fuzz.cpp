// Fuzzes the native byte transforms: `strip` of a payload as the game server sends it (wrapped
// or not), and `escape` with the bundle load offset it gives a name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/Util.h"
#include "platform/lua/NativeBytes.h"
#include "tools/fuzz/FuzzSupport.h"

using Halvorn::Util;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = Fuzz::Text(data, size);
  Util::Strip(bytes);
  if (Util::Escape(bytes).size() != bytes.size()) std::abort();  // escape keeps the length
  if (static_cast<size_t>(Util::Offset(bytes)) > bytes.size()) std::abort();
  Util::ComputeHash(bytes);
  // Whatever the server wraps comes back whole.
  if (size > 1 && Util::Strip(Lua::Wrap(bytes.substr(1), data[0])) != bytes.substr(1)) std::abort();
  return 0;
}
