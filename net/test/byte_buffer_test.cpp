/*
 * Pins down the byte layout, the shared read and write position and the failure behaviour of
 * ByteBuffer, and the byte swapping of Converter. Expected bytes are spelled out through Bytes, so
 * a mistake made alike in writing and reading still shows. Each test builds its own buffers, and
 * none depends on another having run. A buffer made empty grows as it is written, while one made
 * over given bytes keeps their length.
 */
#include "net/ByteBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "net/Converter.h"

namespace Halvorn {
namespace {

// Taking ints lets values above 0x7F be listed without a cast, and zero bytes are kept, which a
// plain C string would cut off.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}

TEST(ByteBuffer, WritesBigEndianBytes) {
  struct Case {
    const char* what;
    std::function<void(ByteBuffer&)> write;
    std::string bytes;
  };
  // The three ways to write text differ in their prefix: WriteString puts a 2-byte length,
  // WriteBytes a 4-byte count, WriteRawBytes nothing. The string length counts bytes, not
  // characters, so the two-character text with an accented letter gets 3.
  const Case cases[] = {
      {"byte", [](ByteBuffer& b) { b.WriteByte(0xAB); }, Bytes({0xAB})},
      {"short -2", [](ByteBuffer& b) { b.WriteShort(-2); }, Bytes({0xFF, 0xFE})},
      {"ushort 65534", [](ByteBuffer& b) { b.WriteUShort(65534); }, Bytes({0xFF, 0xFE})},
      {"int", [](ByteBuffer& b) { b.WriteInt(0x01020304); }, Bytes({1, 2, 3, 4})},
      {"int -1", [](ByteBuffer& b) { b.WriteInt(-1); }, Bytes({0xFF, 0xFF, 0xFF, 0xFF})},
      {"uint as int", [](ByteBuffer& b) { b.WriteUInt(0xFFFFFFFEu); }, Bytes({0xFF, 0xFF, 0xFF, 0xFE})},
      {"long", [](ByteBuffer& b) { b.WriteLong(0x0102030405060708); }, Bytes({1, 2, 3, 4, 5, 6, 7, 8})},
      {"float 1.0", [](ByteBuffer& b) { b.WriteFloat(1.0f); }, Bytes({0x3F, 0x80, 0, 0})},
      {"double -2.5", [](ByteBuffer& b) { b.WriteDouble(-2.5); }, Bytes({0xC0, 0x04, 0, 0, 0, 0, 0, 0})},
      {"empty string", [](ByteBuffer& b) { b.WriteString(""); }, Bytes({0, 0})},
      {"string", [](ByteBuffer& b) { b.WriteString("h\xC3\xA9"); }, Bytes({0, 3, 'h', 0xC3, 0xA9})},
      {"raw bytes", [](ByteBuffer& b) { b.WriteRawBytes(Bytes({0, 1})); }, Bytes({0, 1})},
      {"counted bytes", [](ByteBuffer& b) { b.WriteBytes(Bytes({9, 8})); }, Bytes({0, 0, 0, 2, 9, 8})},
  };
  for (const Case& c : cases) {
    // A fresh buffer per case, so that ToBytes holds the output of that one write.
    ByteBuffer b;
    c.write(b);
    EXPECT_EQ(b.ToBytes(), c.bytes) << c.what;
  }
}

TEST(ByteBuffer, ReadsWhatTheBytesSay) {
  ByteBuffer u(Bytes({0xFF, 0xFE}));
  EXPECT_EQ(u.ReadUShort(), 65534);
  ByteBuffer s(Bytes({0xFF, 0xFE}));
  EXPECT_EQ(s.ReadShort(), -2);
  ByteBuffer empty(Bytes({0, 0}));
  EXPECT_EQ(empty.ReadString(), "");

  // Nothing in the data marks its types, so the reads must repeat the order of the writes.
  ByteBuffer w;
  w.WriteByte(7);
  w.WriteInt(-123456);
  // One beyond 2^53 in size, which a double cannot hold, so a detour through floating point would
  // fail here.
  w.WriteLong(-9007199254740993);
  w.WriteFloat(3.5f);
  w.WriteDouble(std::nan(""));
  w.WriteString("name");
  w.WriteBytes("body");
  // Has to come last: without a stored count, its end is the end of the data.
  w.WriteRawBytes("tail");
  ByteBuffer r(w.ToBytes());
  EXPECT_EQ(r.ReadByte(), 7);
  EXPECT_EQ(r.ReadInt32(), -123456);
  EXPECT_EQ(r.ReadLong(), -9007199254740993);
  EXPECT_EQ(r.ReadFloat(), 3.5f);
  // NaN never equals itself, so EXPECT_EQ could not be used.
  EXPECT_TRUE(std::isnan(r.ReadDouble()));
  EXPECT_EQ(r.ReadString(), "name");
  EXPECT_EQ(r.ReadBytes(), "body");
  EXPECT_EQ(r.ReadBytes(10), "tail");  // fewer than asked: the data ends
  EXPECT_EQ(r.ReadBytes(3), "");
}

TEST(ByteBuffer, ShortDataAndMisuseAreErrors) {
  // A fixed-width value past the end is an error; counted reads come back short.
  ByteBuffer three(Bytes({1, 2, 3}));
  EXPECT_THROW(three.ReadInt32(), std::runtime_error);
  // The prefix promises 9 bytes but 2 follow, and those 2 are returned.
  ByteBuffer str(Bytes({0, 9, 'a', 'b'}));
  EXPECT_EQ(str.ReadString(), "ab");
  // A huge count read from the data allocates only what is there.
  ByteBuffer huge(Bytes({0x7F, 0xFF, 0xFF, 0xFF, 'x'}));
  EXPECT_EQ(huge.ReadBytes(), "x");
  // These bytes read as a count of -1, which throws, unlike a count that is merely too large.
  ByteBuffer neg(Bytes({0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_THROW(neg.ReadBytes(), std::out_of_range);

  // A buffer over given bytes does not grow.
  ByteBuffer fixed(Bytes({0, 0}));
  // Fills both bytes and leaves the position at the end, so the single byte written next has no
  // room.
  fixed.WriteShort(5);
  EXPECT_EQ(fixed.ToBytes(), Bytes({0, 5}));
  EXPECT_THROW(fixed.WriteByte(1), std::runtime_error);

  // Close drops the stream, after which writing, reading and ToBytes all throw.
  ByteBuffer closed;
  closed.WriteInt(1);
  closed.Close();
  EXPECT_EQ(closed.stream, nullptr);
  EXPECT_THROW(closed.WriteInt(1), std::runtime_error);
  EXPECT_THROW(closed.ReadByte(), std::runtime_error);
  EXPECT_THROW(closed.ToBytes(), std::runtime_error);
}

TEST(ByteBuffer, ReadsAndWritesShareOnePositionAndToBytesIgnoresIt) {
  ByteBuffer b;
  b.WriteInt(1);
  b.WriteInt(2);
  b.stream->SetPosition(4);
  EXPECT_EQ(b.ReadInt32(), 2);
  // The short replaces bytes 0 and 1 and leaves the position at 2, so the next read takes the low
  // half of the first int, 00 01, and yields 1.
  b.stream->SetPosition(0);
  b.WriteShort(-1);  // overwrites in place
  EXPECT_EQ(b.ReadShort(), 1);
  EXPECT_EQ(b.ToBytes(), Bytes({0xFF, 0xFF, 0, 1, 0, 0, 0, 2}));
  // A replaced writer sends writes to its own stream.
  auto other = std::make_shared<MemoryStream>();
  b.writer = std::make_shared<BinaryWriter>(other);
  b.WriteByte(9);
  EXPECT_EQ(other->ToArray(), Bytes({9}));
  EXPECT_EQ(b.ToBytes().size(), 8u);
}

// Expectations depend on the host's byte order; swapping twice must give back the value on either
// kind.
TEST(Converter, SwapsToTheNamedOrder) {
  EXPECT_EQ(Converter::GetBigEndian<uint16_t>(0x0102), std::endian::native == std::endian::little ? 0x0201 : 0x0102);
  EXPECT_EQ(Converter::GetBigEndian(Converter::GetBigEndian<int64_t>(-5)), -5);
  EXPECT_EQ(Converter::GetLittleEndian<int32_t>(0x01020304), std::endian::native == std::endian::little ? 0x01020304 : 0x04030201);
  // A swapped float is no longer a meaningful number, so its bytes in memory are compared: 1.0 is
  // 0x3F800000, and 3F must come first on any host.
  const float f = Converter::GetBigEndian(1.0f);
  unsigned char b[4];
  std::memcpy(b, &f, 4);
  EXPECT_EQ(b[0], 0x3F);
  EXPECT_EQ(b[1], 0x80);
}

}  // namespace
}  // namespace Halvorn
