// Fuzzes the field declarations of a Lua module: finding the declaration block in the source,
// matching its lines, and making the record of each declared type.
#include <cstddef>
#include <cstdint>
#include <string>

#include "luaenv/LuaFieldDeclarations.h"
#include "tools/fuzz/FuzzSupport.h"

using LuaBehaviour::SerializeTypeDataFactoy;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto block = LuaBehaviour::FindDeclarationBlock(Fuzz::Text(data, size));
  if (!block) return 0;
  for (const auto& line : SerializeTypeDataFactoy::ParseLines(*block))
    SerializeTypeDataFactoy::New(line.type, line.name, line.defaultValue, {});
  return 0;
}
