#pragma once
// The two native byte routines of the Lua runtime library: `escape`, the name transform behind
// the bundle load offset, and `strip`, which unwraps payloads the game server wrapped with Wrap.
// Both are pure functions of their input and keep no state, so any thread may call them.
//
// escape (length-preserving, for bundle names):
//   out[i] = rotl8(in[i] XOR K[i mod 16], 1 + i mod 7), K = the 16 bytes of kEscapeKey.
//   The bundle packer uses this very routine; changing it moves every bundle's offset.
//
// Wrap / strip (the server's payload wrapping and its undoing):
//   wrapped = 'H' 'V' seed check body[0..n), where check = XOR of all plain bytes and
//   body[i] = plain[i] XOR (s_i >> 24), s_0 = 0x9E3779B9 XOR seed, s_{i+1} = s_i * 1664525 + 1013904223
//   (the state advances before each byte). It hides payloads from casual reading; it is not
//   encryption. An empty payload wraps to nothing. `strip` of bytes that are not a well-formed
//   wrapping (too short, wrong magic, wrong check) reports an output length of 0, which callers
//   take as "use the input unchanged".
#include <cstdint>
#include <string>
#include <string_view>

namespace Lua {

// The library name under which the routines are exported (Util's LUADLL).
inline constexpr const char* kNativeLibraryName = "halvorn_lua";
inline constexpr std::string_view kEscapeKey = "HalvornNameKey16";

// Native calling form: a new buffer from std::malloc (release it with FreeBytes) and its length in
// *outlen; null with *outlen = 0 when there is nothing to return. `len` must not be negative.
uint8_t* escape(const uint8_t* content, int len, int* outlen);
uint8_t* strip(const uint8_t* content, int len, int* outlen);
void FreeBytes(uint8_t* buffer);

// The server side of strip: wraps `payload` with the given seed byte.
std::string Wrap(std::string_view payload, uint8_t seed);

}  // namespace Lua
