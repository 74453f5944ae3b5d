/*
 * Transforms byte buffers in two separate ways: escape mixes each byte with a repeating key and a
 * rotation, while Wrap and strip form a pair around a four-byte header. Wrap and strip must step
 * Mask in the same order from the same seed, or the body does not come back.
 */
#include "platform/lua/NativeBytes.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace Lua {
namespace {

constexpr uint8_t kMagic0 = 'H';
constexpr uint8_t kMagic1 = 'V';
constexpr int kHeaderSize = 4;  // magic, magic, seed, check

uint8_t Rotl8(uint8_t v, unsigned n) { return static_cast<uint8_t>((v << n) | (v >> (8 - n))); }

// Mask stream of the payload wrapping: one byte per call.
class Mask {
 public:
  explicit Mask(uint8_t seed) : state_(0x9E3779B9u ^ seed) {}
  uint8_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<uint8_t>(state_ >> 24);
  }

 private:
  uint32_t state_;
};

uint8_t* Allocate(int len) {
  auto* out = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(len)));
  if (!out) throw std::bad_alloc();
  return out;
}

}  // namespace

uint8_t* escape(const uint8_t* content, int len, int* outlen) {
  *outlen = 0;
  if (len <= 0) return nullptr;
  uint8_t* out = Allocate(len);
  for (int i = 0; i < len; ++i) {
    auto k = static_cast<uint8_t>(kEscapeKey[static_cast<size_t>(i) % kEscapeKey.size()]);
    // The rotation runs from 1 to 7 and starts over: i = 6 gives 7, i = 7 gives 1.
    out[i] = Rotl8(content[i] ^ k, 1 + static_cast<unsigned>(i % 7));
  }
  *outlen = len;
  return out;
}

uint8_t* strip(const uint8_t* content, int len, int* outlen) {
  *outlen = 0;
  // A header without a body is refused too, so n below is at least 1.
  if (len <= kHeaderSize || content[0] != kMagic0 || content[1] != kMagic1) return nullptr;
  const int n = len - kHeaderSize;
  uint8_t* out = Allocate(n);
  Mask mask(content[2]);
  uint8_t check = 0;
  for (int i = 0; i < n; ++i) {
    out[i] = content[kHeaderSize + i] ^ mask.Next();
    check ^= out[i];
  }
  // The check covers the plain bytes, so it can be compared only after the loop. On a mismatch the
  // caller gets null and could not release the buffer, so it is freed here.
  if (check != content[3]) {
    std::free(out);
    return nullptr;
  }
  *outlen = n;
  return out;
}

void FreeBytes(uint8_t* buffer) { std::free(buffer); }

std::string Wrap(std::string_view payload, uint8_t seed) {
  if (payload.empty()) return {};
  std::string out(kHeaderSize + payload.size(), '\0');
  out[0] = static_cast<char>(kMagic0);
  out[1] = static_cast<char>(kMagic1);
  out[2] = static_cast<char>(seed);
  Mask mask(seed);
  uint8_t check = 0;
  for (size_t i = 0; i < payload.size(); ++i) {
    auto b = static_cast<uint8_t>(payload[i]);
    check ^= b;
    out[kHeaderSize + i] = static_cast<char>(b ^ mask.Next());
  }
  out[3] = static_cast<char>(check);
  return out;
}

}  // namespace Lua
