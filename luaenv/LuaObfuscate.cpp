/*
 * XORs a string in place, starting the key again at its first byte on each call.
 */
#include "luaenv/LuaObfuscate.h"

void LuaObfuscate::ObfuscateLua(std::string* content) {
  if (!content) return;
  for (size_t i = 0; i < content->size(); ++i)
    (*content)[i] = static_cast<char>(static_cast<uint8_t>((*content)[i]) ^ ObfuscateKey[i % ObfuscateKey.size()]);
}
