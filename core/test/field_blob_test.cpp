/*
 * Checks the byte layout of typed field values in both directions and the growable buffer that
 * edits them in place. FieldBlob::Encode turns a type word and a JSON value into a blob, and the
 * refusal tests fix what it rejects instead of cutting. The FieldBlob readers and ByteDataHelper
 * take the opposite line for reads: a value that does not fit completely before the end gives zero
 * or an empty text. In ByteDataHelper the logical length and the buffer size are separate, and
 * many of the tests turn on that difference.
 */
#include "core/FieldBlob.h"

#include <gtest/gtest.h>

#include <limits>

#include <nlohmann/json.hpp>

#include <bit>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ByteDataHelper.h"

namespace LuaBehaviour {
namespace {

using Bytes = std::vector<uint8_t>;
using nlohmann::json;

// Uses the library's own AppendDouble, so the float rows check the code, the count and the order
// of elements around the eight bytes, not the bytes of the number.
Bytes Double(double d) {
  Bytes b;
  FieldBlob::AppendDouble(b, d);
  return b;
}

Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// --- the encoder: readable values to blobs ---

struct EncodeCase {
  const char* type;
  json value;
  Bytes blob;
};

class FieldBlobEncode : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(FieldBlobEncode, GivesTheDocumentedBytes) {
  EXPECT_EQ(FieldBlob::Encode(GetParam().type, GetParam().value), GetParam().blob) << GetParam().type;
}

// A blob starts with a type code; arrays add 0x80 to it and follow with a two-byte count, low byte
// first. Elements carry no code of their own: ["a", ""] is 0x82, count 2, then 1 0 'a' and 0 0.
// Integers take eight bytes, texts a two-byte count and their bytes, object types a two-byte
// number with null written as 0. "int[][]" encodes exactly like "int[]".
INSTANTIATE_TEST_SUITE_P(
    Values, FieldBlobEncode,
    ::testing::Values(EncodeCase{"int", 5, {1, 5, 0, 0, 0, 0, 0, 0, 0}},
                      EncodeCase{"int", -1, {1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
                      EncodeCase{"string", "abc", {2, 3, 0, 'a', 'b', 'c'}},
                      EncodeCase{"string", "", {2, 0, 0}},
                      // Counted in UTF-8 bytes: three per character.
                      EncodeCase{"string", "中文", {2, 6, 0, 0xE4, 0xB8, 0xAD, 0xE6, 0x96, 0x87}},
                      EncodeCase{"lua", "{1,2}", {3, 5, 0, '{', '1', ',', '2', '}'}},
                      EncodeCase{"bool", true, {4, 1}},
                      EncodeCase{"float", 1.5, Cat({5}, Double(1.5))},
                      EncodeCase{"float", 2, Cat({5}, Double(2.0))},  // an integer is a number too
                      EncodeCase{"Engine.GameObject", 2, {6, 2, 0}},
                      EncodeCase{"Engine.GameObject", nullptr, {6, 0, 0}},
                      EncodeCase{"bool[]", json::array({true, false}), {0x84, 2, 0, 1, 0}},
                      EncodeCase{"int[]", json::array(), {0x81, 0, 0}},
                      EncodeCase{"float[]", json::array({1.5, -2}), Cat(Cat({0x85, 2, 0}, Double(1.5)), Double(-2.0))},
                      EncodeCase{"string[]", json::array({"a", ""}), {0x82, 2, 0, 1, 0, 'a', 0, 0}},
                      EncodeCase{"Engine.Transform[]", json::array({nullptr, 1}), {0x86, 2, 0, 0, 0, 1, 0}},
                      EncodeCase{"int[][]", json::array({7}), {0x81, 1, 0, 7, 0, 0, 0, 0, 0, 0, 0}}));

TEST(FieldBlobEncodeRefusals, ValuesThatDoNotFitTheTypeAreRefused) {
  struct Refusal {
    const char* type;
    json value;
  };
  // JSON kinds are not converted into one another, so "1" is no int and 1 is no bool.
  // 18446744073709551615 does not fit a signed 64-bit integer, and object numbers must lie in
  // 0..65535. "[]" names no element type.
  const Refusal cases[] = {{"int", 1.5},        {"int", "1"},
                           {"int", json(18446744073709551615ull)},
                           {"bool", 1},         {"string", 3},
                           {"float", "x"},      {"Engine.GameObject", -1},
                           {"Engine.GameObject", 65536},
                           {"int[]", 3},        {"int[]", json::array({1, "2"})},
                           {"[]", json::array()}};
  for (const auto& c : cases) EXPECT_THROW(FieldBlob::Encode(c.type, c.value), std::invalid_argument) << c.type << " " << c.value;
}

TEST(FieldBlobEncodeRefusals, TextsAndArraysBeyondTheirCountAreRefusedNotCut) {
  // 65535 is the largest count that two bytes can hold, so one more must throw.
  EXPECT_NO_THROW(FieldBlob::Encode("string", std::string(65535, 'x')));
  EXPECT_THROW(FieldBlob::Encode("string", std::string(65536, 'x')), std::length_error);
  EXPECT_THROW(FieldBlob::Encode("lua", std::string(70000, '1')), std::length_error);
  EXPECT_THROW(FieldBlob::Encode("bool[]", json(std::vector<bool>(65536, true))), std::length_error);
  Bytes out;
  EXPECT_THROW(FieldBlob::AppendString(out, std::string(65536, 'y')), std::length_error);
  // The length is checked before anything is appended; a refused text leaves no count or partial
  // bytes in the caller's buffer.
  EXPECT_TRUE(out.empty());
}

TEST(FieldBlobCodes, TypeWordsGiveTheirCodes) {
  std::string element;
  EXPECT_EQ(FieldBlob::CodeOfType("lua"), 3);
  // Array codes are 128 plus the element's code: 128 + 4 for bool, 128 + 2 for string, 128 + 6 for
  // objects. A word that is no keyword counts as an object type. The optional second argument
  // receives the word without its brackets.
  EXPECT_EQ(FieldBlob::CodeOfType("bool[]", &element), 132);
  EXPECT_EQ(element, "bool");
  EXPECT_EQ(FieldBlob::CodeOfType("string[]"), 130);
  EXPECT_EQ(FieldBlob::CodeOfType("Int"), 6);  // case-sensitive: not a keyword
  EXPECT_EQ(FieldBlob::CodeOfType("Engine.Sprite[]", &element), 134);
  EXPECT_EQ(element, "Engine.Sprite");
}

// --- readers: values cut off by the end read as zero ---

TEST(FieldBlobRead, ValuesPastTheEndReadAsZero) {
  const Bytes b = {1, 2, 3};
  // Bytes 2 and 3, low byte first, make 0x0302. One position further only a single byte is left,
  // and the result is 0, not 3.
  EXPECT_EQ(FieldBlob::ReadUInt16(b, 1), 0x0302);
  EXPECT_EQ(FieldBlob::ReadUInt16(b, 2), 0);
  EXPECT_EQ(FieldBlob::ReadInt64(b, 0), 0);
  EXPECT_EQ(FieldBlob::ReadDouble(b, 0), 0.0);
  EXPECT_EQ(FieldBlob::ReadByte(b, 3), 0);
  EXPECT_EQ(FieldBlob::ReadByte(b, -1), 0);
  EXPECT_EQ(FieldBlob::ReadString(Bytes{2, 0, 'a'}, 0), "");  // count 2, one byte there
  // ReadString returns an empty text both for a cut-off text and for a complete empty one;
  // HasString tells them apart.
  EXPECT_FALSE(FieldBlob::HasString(Bytes{2, 0, 'a'}, 0));
  EXPECT_TRUE(FieldBlob::HasString(Bytes{0, 0}, 0));
}

// --- ByteDataHelper ---

TEST(ByteDataHelperTest, ReadsStayWithinTheLogicalLength) {
  ByteDataHelper h;
  EXPECT_EQ(h.ToInt64Value(0), 0);  // before any buffer exists
  EXPECT_EQ(h.Length(), 0);
  Bytes longBlob(100, 0xAB);
  h.SetBytes(longBlob);
  // A blob shorter than kInitialSize still gets a buffer of that size.
  EXPECT_EQ(h.MData().size(), size_t(ByteDataHelper::kInitialSize));
  const Bytes intBlob = {1, 5, 0, 0, 0, 0, 0, 0, 0};
  h.SetBytes(intBlob);
  EXPECT_EQ(h.Length(), 9);
  EXPECT_EQ(h.ToInt64Value(1), 5);
  // Leftovers of the longer blob lie beyond the logical length and are never read.
  EXPECT_EQ(h.GetByte(9), 0);
  // The old byte is still in the buffer, which proves that the zero above comes from the length
  // check.
  EXPECT_EQ(h.MData()[9], 0xAB);
  // Eight bytes from 2 would reach index 9, one past the last valid index 8.
  EXPECT_EQ(h.ToInt64Value(2), 0);
  EXPECT_EQ(h.ToStringValue(8), "");
}

// The flag is the caller's: it starts false and no buffer operation touches it.
TEST(ByteDataHelperTest, TheFlagIsLeftAlone) {
  ByteDataHelper h;
  EXPECT_FALSE(h.flag);
  // Both values are tried, so an operation that sets the flag and one that clears it would each be
  // caught.
  for (bool value : {true, false}) {
    h.flag = value;
    h.SetBytes(Bytes{2, 1, 0, 'a'});
    h.SetStringValue(1, "bcd");
    h.SetLen(3000);
    h.SetByte(4000, 1);
    h.SetInt64Value(8, -1);
    h.MoveByte(0, 4, 4);
    EXPECT_EQ(h.flag, value);
  }
}

TEST(ByteDataHelperTest, LargerBlobsReplaceTheBufferByOneOfTheirLength) {
  ByteDataHelper h;
  Bytes big(3000, 7);
  h.SetBytes(big);
  EXPECT_EQ(h.MData().size(), 3000u);
  EXPECT_EQ(h.Length(), 3000);
  h.SetBytes(Bytes{4, 1});
  EXPECT_EQ(h.MData().size(), 3000u);  // never shrinks
  EXPECT_TRUE(h.ToBoolValue(1));
}

TEST(ByteDataHelperTest, WritesGrowTheLogicalLength) {
  ByteDataHelper h;
  h.SetLen(0);
  // Eight bytes written at 1 end at 9, which becomes the length although byte 0 was not written.
  h.SetInt64Value(1, -2);
  EXPECT_EQ(h.Length(), 9);
  EXPECT_EQ(h.ToInt64Value(1), -2);
  h.SetDoubleValue(9, 0.25);
  EXPECT_EQ(h.Length(), 17);
  EXPECT_EQ(h.ToDoubleValue(9), 0.25);
  h.SetInt16Value(0, 0x12345);  // the low 16 bits
  EXPECT_EQ(h.ToInt16Value(0), 0x2345);
  h.SetBoolValue(17, true);
  EXPECT_EQ(h.Length(), 18);
  // Within the buffer a byte write keeps the logical length; past the buffer it grows both.
  h.SetByte(30, 9);
  EXPECT_EQ(h.Length(), 18);
  h.SetByte(5000, 9);
  EXPECT_EQ(h.Length(), 5001);
  EXPECT_EQ(h.MData().size(), 5001u);
  EXPECT_EQ(h[5000], 9);
  // The last position a 32-bit length cannot reach is refused, not wrapped.
  EXPECT_THROW(h.SetByte(std::numeric_limits<int32_t>::max(), 1), std::out_of_range);
  // Index 2147483647 would need a length of 2147483648; the refusal must leave the length as it
  // was.
  EXPECT_EQ(h.Length(), 5001);
  h.SetLen(3);
  EXPECT_EQ(h.Length(), 3);
  // The bytes are still in the buffer, but after SetLen(3) the value crosses the logical end and
  // reads as 0.
  EXPECT_EQ(h.ToInt64Value(1), 0);
}

TEST(ByteDataHelperTest, SetStringValueShiftsWhatFollows) {
  ByteDataHelper h;
  h.SetBytes(Bytes{2, 3, 0, 'a', 'b', 'c', 0xFF});
  // The count sits at 1..2 and the text at 3..5, followed by the tail byte 0xFF at 6. The new text
  // has five characters but six bytes, so the tail moves to 9 and the length becomes 10.
  h.SetStringValue(1, "h\xC3\xA9llo");
  EXPECT_EQ(h.Length(), 10);
  EXPECT_EQ(Bytes(h.Bytes().begin(), h.Bytes().end()), (Bytes{2, 6, 0, 'h', 0xC3, 0xA9, 'l', 'l', 'o', 0xFF}));
  // Shorter again: the tail moves back.
  h.SetStringValue(1, "x");
  EXPECT_EQ(Bytes(h.Bytes().begin(), h.Bytes().end()), (Bytes{2, 1, 0, 'x', 0xFF}));
  // At or past the logical length: nothing.
  h.SetStringValue(5, "zz");
  EXPECT_EQ(h.Length(), 5);
}

TEST(ByteDataHelperTest, SetStringValueOverACutOffTextKeepsTheBufferConsistent) {
  ByteDataHelper h;
  h.SetBytes(Bytes{2, 50, 0, 'a'});  // claims 50 bytes, has 1
  // The claimed 50 bytes would end at 53, far past the length of 4. The old text has to be taken
  // as ending at the logical length, so there is no tail to move.
  h.SetStringValue(1, "ok");
  EXPECT_EQ(Bytes(h.Bytes().begin(), h.Bytes().end()), (Bytes{2, 2, 0, 'o', 'k'}));
  EXPECT_EQ(h.ToStringValue(1), "ok");
}

TEST(ByteDataHelperTest, SetStringValueRefusesTextsItsCountCannotSay) {
  ByteDataHelper h;
  h.SetBytes(Bytes{2, 0, 0});
  EXPECT_THROW(h.SetStringValue(1, std::string(65536, 'a')), std::length_error);
  // The refusal comes before any change, so both length and text are intact.
  EXPECT_EQ(h.Length(), 3);
  EXPECT_EQ(h.ToStringValue(1), "");
}

TEST(ByteDataHelperTest, MoveByteHandlesOverlapBothWays) {
  ByteDataHelper h;
  h.SetBytes(Bytes{1, 2, 3, 4, 5, 0, 0});
  // Moves five bytes from 0 to 2. The ranges overlap, and a plain front-to-back copy would
  // overwrite byte 2 before reading it; the move back by -2 covers the other direction.
  h.MoveByte(0, 5, 2);
  EXPECT_EQ(Bytes(h.Bytes().begin(), h.Bytes().end()), (Bytes{1, 2, 1, 2, 3, 4, 5}));
  h.MoveByte(2, 5, -2);
  EXPECT_EQ(Bytes(h.Bytes().begin(), h.Bytes().end()), (Bytes{1, 2, 3, 4, 5, 4, 5}));
  EXPECT_THROW(h.MoveByte(0, 5, -1), std::out_of_range);
  // The source range itself would end 3 bytes past the buffer, which is refused even though
  // nothing would move.
  EXPECT_THROW(h.MoveByte(ByteDataHelper::kInitialSize - 2, 5, 0), std::out_of_range);
}

}  // namespace
}  // namespace LuaBehaviour
