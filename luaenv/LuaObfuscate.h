#pragma once
// A byte scrambler for Lua sources: every byte exclusive-or'ed with a 4-byte key, in place. The
// scramble is its own inverse. Nothing in the framework calls it.
#include <array>
#include <cstdint>
#include <string>

class LuaObfuscate {
 public:
  static constexpr std::array<uint8_t, 4> ObfuscateKey = {0x4B, 0xA7, 0x1D, 0xE3};

  // Scrambles (or unscrambles) `content`; an absent or empty buffer is left alone.
  static void ObfuscateLua(std::string* content);
  static void DeobfuscateLua(std::string* content) { ObfuscateLua(content); }
};
