/*
 * Keeps one byte buffer whose first `len` bytes count, and reads and patches typed values in it by
 * byte position. Reads pass that counted part to FieldBlob, which does the decoding. The
 * fixed-width setters encode a value first and then go through Store, which grows the length
 * before it copies. Text is the exception: its size can change, so its setter shifts the bytes
 * behind it. Throughout, `len` stays at or below the buffer's size.
 */
#include "core/ByteDataHelper.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "core/FieldBlob.h"

namespace LuaBehaviour {

ByteDataHelper& ByteDataHelper::Instance() {
  static ByteDataHelper instance;
  return instance;
}

std::vector<uint8_t>& ByteDataHelper::MData() {
  if (mData.empty()) mData.resize(kInitialSize);
  return mData;
}

uint8_t ByteDataHelper::GetByte(int32_t pos) const { return FieldBlob::ReadByte(Bytes(), pos); }
int32_t ByteDataHelper::ToInt16Value(int32_t pos) const { return FieldBlob::ReadUInt16(Bytes(), pos); }
int64_t ByteDataHelper::ToInt64Value(int32_t pos) const { return FieldBlob::ReadInt64(Bytes(), pos); }
bool ByteDataHelper::ToBoolValue(int32_t pos) const { return FieldBlob::ReadBool(Bytes(), pos); }
double ByteDataHelper::ToDoubleValue(int32_t pos) const { return FieldBlob::ReadDouble(Bytes(), pos); }
std::string ByteDataHelper::ToStringValue(int32_t pos) const { return FieldBlob::ReadString(Bytes(), pos); }

// The size check comes before any change, so a refused blob leaves the previous one loaded. A
// shorter blob only lowers `len`; the buffer keeps its size.
void ByteDataHelper::SetBytes(std::span<const uint8_t> bytes) {
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    throw std::length_error("a blob of more than 2^31 bytes");
  auto& buffer = MData();
  if (buffer.size() < bytes.size()) buffer.resize(bytes.size());
  std::copy(bytes.begin(), bytes.end(), buffer.begin());
  len = static_cast<int32_t>(bytes.size());
}

void ByteDataHelper::SetLen(int32_t n) {
  n = std::max(n, 0);
  auto& buffer = MData();
  if (buffer.size() < static_cast<size_t>(n)) buffer.resize(static_cast<size_t>(n));
  len = n;
}

// Takes 64 bits so that a position near 2^31 plus a width cannot wrap before it is checked. It
// only raises the length, so patching a value in the middle never cuts off what follows.
void ByteDataHelper::GrowTo(int64_t n) {
  if (n > std::numeric_limits<int32_t>::max()) throw std::out_of_range("byte buffer position beyond 2^31");
  if (len < n) SetLen(static_cast<int32_t>(n));
}

void ByteDataHelper::Store(int32_t pos, std::span<const uint8_t> bytes) {
  if (pos < 0) return;
  GrowTo(int64_t(pos) + int64_t(bytes.size()));
  std::copy(bytes.begin(), bytes.end(), mData.begin() + pos);
}

void ByteDataHelper::SetByte(int32_t pos, uint8_t value) {
  if (pos < 0) return;
  // Within the buffer the logical length stays; past it both grow (through 64 bits, refused
  // beyond 2^31 like the other setters).
  if (static_cast<size_t>(pos) >= MData().size()) GrowTo(int64_t(pos) + 1);
  mData[static_cast<size_t>(pos)] = value;
}

// A negative value wraps to its low 16 bits: -1 is stored as FF FF and reads back as 65535.
void ByteDataHelper::SetInt16Value(int32_t pos, int32_t value) {
  std::vector<uint8_t> b;
  FieldBlob::AppendUInt16(b, static_cast<uint32_t>(value));
  Store(pos, b);
}

void ByteDataHelper::SetInt64Value(int32_t pos, int64_t value) {
  std::vector<uint8_t> b;
  FieldBlob::AppendInt64(b, value);
  Store(pos, b);
}

void ByteDataHelper::SetBoolValue(int32_t pos, bool value) {
  const uint8_t b = value ? 1 : 0;
  Store(pos, {&b, 1});
}

void ByteDataHelper::SetDoubleValue(int32_t pos, double value) {
  std::vector<uint8_t> b;
  FieldBlob::AppendDouble(b, value);
  Store(pos, b);
}

void ByteDataHelper::SetStringValue(int32_t pos, std::string_view value) {
  if (pos < 0 || len < int64_t(pos) + 1) return;
  std::vector<uint8_t> text;
  FieldBlob::AppendString(text, value);  // refuses what a 16-bit count cannot say
  // Example: pos 0, len 10, old text of 3 bytes, new text of 5. The encoded text takes 7 bytes,
  // the tail is the 5 bytes from 5 on, and the new length is 12.
  const int64_t old = std::min<int64_t>(ToInt16Value(pos), std::max<int64_t>(0, int64_t(len) - pos - 2));
  const int64_t tailStart = int64_t(pos) + 2 + old;
  const int64_t tailLen = std::max<int64_t>(0, len - tailStart);
  const int64_t newLen = int64_t(pos) + int64_t(text.size()) + tailLen;
  if (newLen > std::numeric_limits<int32_t>::max()) throw std::out_of_range("byte buffer beyond 2^31");
  auto& buffer = MData();
  if (buffer.size() < static_cast<size_t>(newLen)) buffer.resize(static_cast<size_t>(newLen));
  // The tail has to move before the text is copied, or a longer text would overwrite its start.
  if (tailLen > 0)
    std::memmove(buffer.data() + pos + text.size(), buffer.data() + tailStart, static_cast<size_t>(tailLen));
  std::copy(text.begin(), text.end(), buffer.begin() + pos);
  len = static_cast<int32_t>(newLen);
}

// The limits are the whole buffer, not the logical length, and `len` does not change.
void ByteDataHelper::MoveByte(int32_t pos, int32_t n, int32_t move) {
  const int64_t size = static_cast<int64_t>(MData().size());
  const int64_t to = int64_t(pos) + move;
  if (pos < 0 || n < 0 || int64_t(pos) + n > size || to < 0 || to + n > size)
    throw std::out_of_range("MoveByte: range outside the buffer");
  std::memmove(mData.data() + to, mData.data() + pos, static_cast<size_t>(n));
}

}  // namespace LuaBehaviour
