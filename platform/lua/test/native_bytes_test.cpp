/*
 * Checks the byte routines escape and strip, together with Wrap, which builds the input that strip
 * undoes. Call adapts a routine's C-style interface, a returned buffer plus an output length, to
 * std::string and releases the buffer. Input that a routine has nothing to give for, or refuses,
 * comes back as a null pointer with length 0. Expected bytes are worked out by hand where the
 * layout matters, and by a round trip elsewhere.
 */
#include "platform/lua/NativeBytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Makes unique_ptr release the buffer with the library's own function and not with delete. A null
// pointer isn't passed to it.
struct Freed {
  void operator()(uint8_t* p) const { Lua::FreeBytes(p); }
};

// Runs a native routine the way its callers do; `*produced` is the output length it reported.
std::string Call(uint8_t* (*routine)(const uint8_t*, int, int*), const std::string& in, int* produced) {
  // Starts at -1 so that a routine which doesn't write the length can be told from one that
  // reports 0.
  int outlen = -1;
  std::unique_ptr<uint8_t, Freed> out(
      routine(reinterpret_cast<const uint8_t*>(in.data()), static_cast<int>(in.size()), &outlen));
  *produced = outlen;
  if (outlen <= 0) {
    EXPECT_EQ(out, nullptr);
    return {};
  }
  // Built from pointer and length because the output may contain zero bytes.
  return std::string(reinterpret_cast<const char*>(out.get()), static_cast<size_t>(outlen));
}

// n must be between 1 and 7, which 1 + i % 7 gives. v is widened to int, so the cast drops the
// bits shifted past the top: 0x29 by 3 gives 0x148, cut to 0x48, or'ed with 0x29 >> 5 = 1, which
// makes 0x49.
uint8_t Rotl(uint8_t v, int n) { return static_cast<uint8_t>((v << n) | (v >> (8 - n))); }

TEST(NativeBytesEscape, FollowsTheDocumentedTransform) {
  // Two bytes worked by hand: 'a' ^ 'H' = 0x29, rotl 1 = 0x52; 'b' ^ 'a' = 0x03, rotl 2 = 0x0C.
  int n = 0;
  EXPECT_EQ(Call(&Lua::escape, "ab", &n), std::string("\x52\x0C", 2));
  EXPECT_EQ(n, 2);
  // The key repeats every 16 bytes, the rotation every 7: byte 16 uses key[0] and rotation 3.
  std::string in(17, 'a');
  std::string out = Call(&Lua::escape, in, &n);
  ASSERT_EQ(out.size(), 17u);
  EXPECT_EQ(static_cast<uint8_t>(out[16]), Rotl('a' ^ 'H', 1 + 16 % 7));
}

TEST(NativeBytesEscape, IsPureAndLengthPreserving) {
  std::string name = "ui_main_panel";
  int n1 = 0, n2 = 0;
  std::string a = Call(&Lua::escape, name, &n1);
  std::string b = Call(&Lua::escape, name, &n2);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.size(), name.size());
  EXPECT_NE(a, name);
  // Position matters: equal bytes at different places escape differently.
  std::string same = Call(&Lua::escape, "aaaa", &n1);
  // The first byte becomes 0x52 as worked out above. The second is XORed with a key byte that is
  // itself 'a', giving 0, which stays 0 under rotation.
  EXPECT_NE(same[0], same[1]);
}

TEST(NativeBytesEscape, EmptyInputGivesNothing) {
  int n = -1;
  EXPECT_EQ(Call(&Lua::escape, "", &n), "");
  EXPECT_EQ(n, 0);
}

TEST(NativeBytesStrip, UndoesTheServerWrappingForEverySeed) {
  // The payloads cover a single zero byte, bytes that look like a wrapping's own header, and a
  // length that doesn't fit in 16 bits. Explicit lengths keep the embedded zeros.
  const std::string payloads[] = {std::string("\x00", 1), "x", "hello, server",
                                  std::string("\x48\x56\x01\x02\xff\x00", 6), std::string(70000, '\x7f')};
  for (const auto& payload : payloads) {
    // Steps through 16 seeds from 0 to 255, both ends included. The counter is an int because a
    // uint8_t could never reach 256 and end the loop.
    for (int seed = 0; seed < 256; seed += 17) {
      std::string wrapped = Lua::Wrap(payload, static_cast<uint8_t>(seed));
      ASSERT_EQ(wrapped.size(), payload.size() + 4);
      EXPECT_NE(wrapped.substr(4), payload);
      int n = 0;
      EXPECT_EQ(Call(&Lua::strip, wrapped, &n), payload) << "seed " << seed;
      EXPECT_EQ(n, static_cast<int>(payload.size()));
    }
  }
}

TEST(NativeBytesStrip, WrappedBytesFollowTheDocumentedLayout) {
  // One byte by hand: seed 0 gives state 0x9E3779B9 * 1664525 + 1013904223 (mod 2^32).
  uint32_t state = 0x9E3779B9u * 1664525u + 1013904223u;
  std::string wrapped = Lua::Wrap("A", 0);
  ASSERT_EQ(wrapped.size(), 5u);
  // The literal is split after \x00 because a hex escape takes as many hex digits as follow, and
  // 'A' is one of them.
  EXPECT_EQ(wrapped.substr(0, 4), std::string("HV\x00" "A", 4));
  EXPECT_EQ(static_cast<uint8_t>(wrapped[4]), static_cast<uint8_t>('A' ^ (state >> 24)));
}

TEST(NativeBytesStrip, RefusesWhatIsNotAWrapping) {
  std::string good = Lua::Wrap("payload", 9);
  std::string badCheck = good;
  // Flips one bit of the fourth header byte; below, a bit of the third payload byte (6 - 4 = 2) is
  // flipped with the header left intact. Either mismatch must be noticed.
  badCheck[3] ^= 1;
  std::string badBody = good;
  badBody[6] ^= 0x40;
  // Also covers input shorter than the four-byte header, a header with no body, and a wrong first
  // letter.
  const std::string cases[] = {"", "HV", std::string("HV\x00\x00", 4), "plain protobuf bytes", "XV" + good.substr(2),
                               badCheck, badBody};
  for (const auto& c : cases) {
    int n = -1;
    EXPECT_EQ(Call(&Lua::strip, c, &n), "");
    EXPECT_EQ(n, 0) << "input size " << c.size();
  }
}

// An empty payload doesn't become a bare header, which strip would refuse.
TEST(NativeBytesStrip, EmptyPayloadWrapsToNothing) { EXPECT_EQ(Lua::Wrap("", 5), ""); }

}  // namespace
