/*
 * Checks encoding, decoding and stream cutting of network frames against byte strings built by
 * hand and frames built by the dev server, which plays the peer. The decoding tests hand over the
 * bytes after the length field and collect the messages from the decoder's callback. The cutting
 * tests feed raw stream pieces to a FrameCutter, whose callback receives a frame without its
 * length field and, in the boundary test, passes it on to the decoder. Bad input has to end in a
 * FrameError, with the records ahead of the fault already delivered.
 */
#include "net/FrameCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Util.h"
#include "net/ByteBuffer.h"
#include "platform/lua/NativeBytes.h"
#include "tools/devserver/GameServer.h"

namespace Halvorn {
namespace {

using DevServer::GameServer;

// Takes ints so that values such as 0xFF need no cast in the list, and appends one by one so that
// zero bytes survive, where a C string would end.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}

// Keeps the low 32 bits of a 64-bit value, so that both -1 (FF FF FF FF) and a length above the
// allowed maximum can be written.
std::string Be32(int64_t v) {
  return Bytes({int(v >> 24 & 0xFF), int(v >> 16 & 0xFF), int(v >> 8 & 0xFF), int(v & 0xFF)});
}

std::vector<Message> Decode(std::string_view frame, bool noEncrypt = true) {
  std::vector<Message> out;
  FrameCodec::Decode(frame, noEncrypt, [&](Message&& m) { out.push_back(std::move(m)); });
  return out;
}

// The L frame bytes of a server frame (without its length field).
std::string Body(const std::string& frame) { return frame.substr(4); }

TEST(FrameCodec, EncodesOutgoingFrames) {
  ByteBuffer buffer;
  // The body comes before the name in the arguments but after it in the frame. The length 0x0A is
  // 10: request id 4, name length 2, name 4, body 0; the length field does not count itself.
  EXPECT_EQ(FrameCodec::Encode(buffer, "", "ping", 0x01020304),
            Bytes({0, 0, 0, 0x0A, 1, 2, 3, 4, 0, 4, 'p', 'i', 'n', 'g'}));
  // Two characters of three UTF-8 bytes each count 6, in the name length and the frame length.
  EXPECT_EQ(FrameCodec::Encode(buffer, "xy", "\xE4\xBD\xA0\xE5\xA5\xBD", -1),
            Be32(6 + 6 + 2) + Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 6}) + "\xE4\xBD\xA0\xE5\xA5\xBD" + "xy");
  // The shared buffer is emptied before each message.
  EXPECT_EQ(FrameCodec::Encode(buffer, "b", "n", 7), GameServer::ClientFrame(7, "n", "b"));
}

TEST(FrameCodec, DecodesIncomingFrames) {
  struct Case {
    const char* what;
    std::string frame;  // the L bytes
    bool noEncrypt;
    std::vector<std::string> messages;  // "packet name req body"
  };
  const std::vector<GameServer::Record> one = {{5, "echo", "hello"}};
  const std::vector<GameServer::Record> three = {{1, "a", "x"}, {2, "bb", ""}, {3, "c", "zzz"}};
  // The last case shows the layout: flag 0, packet id 1, then a record whose length 6 covers the
  // request id (4) and the name length (2). Name and body are empty, so the text is "1  2 " with
  // two spaces in the middle.
  const Case cases[] = {
      {"packet id only", Bytes({0}) + Be32(42), true, {}},
      {"one record", Body(GameServer::Frame(9, one)), true, {"9 echo 5 hello"}},
      {"three records in order", Body(GameServer::Frame(3, three)), true, {"3 a 1 x", "3 bb 2 ", "3 c 3 zzz"}},
      {"flag 2 is plain", Bytes({2}) + Body(GameServer::Frame(9, one)).substr(1), true, {"9 echo 5 hello"}},
      {"flag 1 is gzip", Body(GameServer::Frame(9, one, true)), true, {"9 echo 5 hello"}},
      {"transformed", Body(GameServer::Frame(9, one, false, true)), false, {"9 echo 5 hello"}},
      {"compressed then transformed", Body(GameServer::Frame(9, one, true, true)), false, {"9 echo 5 hello"}},
      // A payload the transform does not recognise (output length 0) is used unchanged.
      {"transform reports nothing", Body(GameServer::Frame(9, one)), false, {"9 echo 5 hello"}},
      {"empty body record", Bytes({0}) + Be32(1) + Be32(6) + Be32(2) + Bytes({0, 0}), true, {"1  2 "}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (const Message& m : Decode(c.frame, c.noEncrypt))
      got.push_back(std::to_string(m.PacketId) + " " + m.MsgName + " " + std::to_string(m.ReqId) + " " + m.Data);
    EXPECT_EQ(got, c.messages) << c.what;
  }
}

TEST(FrameCodec, MalformedFramesAreErrorsAfterTheRecordsBeforeThem) {
  // The length 12 is request id 4, name length 2, "ok" 2 and "body" 4; with its own length field
  // the record takes 16 bytes.
  const std::string good = Be32(12) + Be32(1) + Bytes({0, 2}) + "okbody";  // one whole record
  struct Case {
    const char* what;
    std::string frame;
  };
  // Each length is wrong by its own rule: 50 is claimed where 7 bytes follow, 4 holds a request id
  // but no name length, and 8 leaves 2 bytes for a name of 5.
  const Case cases[] = {
      {"frame of length 0", ""},
      {"no packet id", Bytes({0, 0, 0, 1})},
      {"record length cut", Bytes({0}) + Be32(1) + good + Bytes({0, 0})},
      {"negative record length", Bytes({0}) + Be32(1) + good + Be32(-1)},
      {"record past its packet", Bytes({0}) + Be32(1) + good + Be32(50) + Be32(1) + Bytes({0, 1, 'n'})},
      {"record too short for its name length", Bytes({0}) + Be32(1) + good + Be32(4) + Be32(1)},
      {"name past its record", Bytes({0}) + Be32(1) + good + Be32(8) + Be32(1) + Bytes({0, 5, 'a', 'b'})},
      {"gzip that does not inflate", Bytes({1}) + "not gzip at all"},
      {"gzip cut short", Bytes({1}) + Util::Zip(Be32(1) + good).substr(0, 12)},
  };
  for (const Case& c : cases) {
    // Collected here and not through the Decode helper above, whose vector would be lost when the
    // exception passes through it.
    std::vector<Message> got;
    EXPECT_THROW(FrameCodec::Decode(c.frame, true, [&](Message&& m) { got.push_back(std::move(m)); }), FrameError) << c.what;
    // Whatever came before the fault was already posted.
    if (c.frame.size() > 5 + good.size() && c.frame[0] == 0) {
      ASSERT_EQ(got.size(), 1u) << c.what;
      EXPECT_EQ(got[0].MsgName, "ok");
      EXPECT_EQ(got[0].Data, "body");
    }
  }
}

TEST(FrameCodec, InflatedSizeIsBounded) {
  const std::string big(1 << 20, 'a');
  const std::string gz = Util::Zip(big);
  // The cap is inclusive: 1048576 bytes pass a limit of 1048576 and fail one of 1048575.
  EXPECT_EQ(FrameCodec::Gunzip(gz, 1 << 20), big);
  EXPECT_THROW(FrameCodec::Gunzip(gz, (1 << 20) - 1), FrameError);
  // A trailer that lies about the size does not get past the cap either.
  std::string lying = gz;
  // A gzip stream ends with its uncompressed size, low byte first, so this one claims 1 byte while
  // it inflates to a megabyte.
  lying.replace(lying.size() - 4, 4, Bytes({1, 0, 0, 0}));
  EXPECT_THROW(FrameCodec::Gunzip(lying, 1000), FrameError);
}

TEST(FrameCutter, CutsAtEveryByteBoundaryTheSame) {
  const std::string stream = GameServer::Frame(1, {{1, "first", "abc"}}) +
                             GameServer::Frame(2, {{2, "a", "x"}, {3, "b", "y"}}, true) +
                             GameServer::Frame(3, {{4, "big", std::string(20000, 'q')}}) +
                             GameServer::Frame(4, {});
  auto decodeAll = [](const std::vector<std::string>& pieces) {
    FrameCutter cutter;
    std::vector<std::string> got;
    for (const std::string& p : pieces)
      cutter.Feed(p, [&](std::string_view frame) {
        FrameCodec::Decode(frame, true, [&](Message&& m) {
          got.push_back(std::to_string(m.PacketId) + m.MsgName + std::to_string(m.Data.size()));
        });
      });
    // Frame 4 has no records and yields no message; that it was consumed shows only in the empty
    // buffer.
    EXPECT_EQ(cutter.Buffered(), 0u);
    return got;
  };
  const std::vector<std::string> whole = decodeAll({stream});
  ASSERT_EQ(whole, (std::vector<std::string>{"1first3", "2a1", "2b1", "3big20000"}));
  for (size_t cut = 1; cut < stream.size(); ++cut)
    ASSERT_EQ(decodeAll({stream.substr(0, cut), stream.substr(cut)}), whole) << "cut at " << cut;
  std::vector<std::string> bytes;
  for (char c : stream) bytes.emplace_back(1, c);
  EXPECT_EQ(decodeAll(bytes), whole);
}

TEST(FrameCutter, WaitsForWholeFramesAndRefusesBadLengths) {
  FrameCutter cutter;
  int frames = 0;
  auto count = [&](std::string_view) { ++frames; };
  // A length field alone decodes nothing, even when it says 0.
  cutter.Feed(Be32(0), count);
  EXPECT_EQ(frames, 0);
  EXPECT_EQ(cutter.Buffered(), 4u);
  // The next byte makes a frame of length 0 followed by one byte.
  cutter.Feed(Bytes({0}), count);
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(cutter.Buffered(), 1u);

  const std::string frame = GameServer::Frame(1, {{1, "n", "three pieces"}});
  FrameCutter pieces;
  int got = 0;
  pieces.Feed(frame.substr(0, 3), [&](std::string_view) { ++got; });
  // Three bytes end inside the length field; six more complete it and bring five bytes of the
  // frame, still not enough.
  pieces.Feed(frame.substr(3, 6), [&](std::string_view) { ++got; });
  EXPECT_EQ(got, 0);
  pieces.Feed(frame.substr(9), [&](std::string_view f) {
    ++got;
    EXPECT_EQ(f, frame.substr(4));
  });
  EXPECT_EQ(got, 1);

  FrameCutter negative;
  // The "x" is needed because a length field without a following byte is not acted on yet.
  EXPECT_THROW(negative.Feed(Be32(-1) + "x", count), FrameError);
  // Refused from its length alone, before any of it arrived.
  FrameCutter huge;
  EXPECT_THROW(huge.Feed(Be32(int64_t{FrameCodec::kMaxFrameLength} + 1) + "x", count), FrameError);
}

}  // namespace
}  // namespace Halvorn
