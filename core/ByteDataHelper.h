#pragma once
// A growable byte buffer with a logical length, through which field blobs are read (and edited in
// place). The decoder of field blobs shares one instance: each blob it loads replaces the
// previous one, so decoding never allocates once the buffer has grown to the largest blob seen.
// Bytes at or past the logical length are leftovers and are never read.
//
// Reads take a byte position and give the value's zero value (0, false, 0.0, empty text) when its
// bytes do not lie wholly within the logical length. Main thread only (no lock).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace LuaBehaviour {

class ByteDataHelper {
 public:
  static constexpr int32_t kInitialSize = 2056;

  // The shared buffer of the blob decoder.
  static ByteDataHelper& Instance();

  // The buffer, made with kInitialSize bytes on first use; only ever replaced by a larger one.
  std::vector<uint8_t>& MData();
  int32_t Length() const { return len; }
  // The bytes that count.
  std::span<const uint8_t> Bytes() const { return {mData.data(), static_cast<size_t>(len)}; }

  uint8_t GetByte(int32_t pos) const;
  uint8_t operator[](int32_t pos) const { return GetByte(pos); }
  int32_t ToInt16Value(int32_t pos) const;  // unsigned 16-bit, 0..65535
  int64_t ToInt64Value(int32_t pos) const;
  bool ToBoolValue(int32_t pos) const;
  double ToDoubleValue(int32_t pos) const;
  std::string ToStringValue(int32_t pos) const;  // 16-bit byte count, then UTF-8 bytes

  // Loads a blob: the logical length becomes its length; the buffer grows to exactly that when
  // shorter.
  void SetBytes(std::span<const uint8_t> bytes);
  // Grows the buffer to exactly `len` bytes when shorter (keeping its contents), then sets the
  // logical length (which may shrink). A negative length counts as 0.
  void SetLen(int32_t len);
  // One byte at pos; past the buffer's end the buffer and the logical length first grow to pos + 1
  // (within the buffer the logical length stays). A negative position is ignored.
  void SetByte(int32_t pos, uint8_t value);
  // These grow the logical length to at least pos + their width, then store little-endian.
  void SetInt16Value(int32_t pos, int32_t value);  // the low 16 bits
  void SetInt64Value(int32_t pos, int64_t value);
  void SetBoolValue(int32_t pos, bool value);
  void SetDoubleValue(int32_t pos, double value);
  // Replaces the text at pos (its count and bytes) by `value`, moving the bytes that followed the
  // old text to follow the new one. Nothing when the logical length is below pos + 1. An old text
  // cut off by the logical length counts as the bytes that are there. std::length_error for a text
  // longer than 65535 bytes (its count could not say its length).
  void SetStringValue(int32_t pos, std::string_view value);
  // Copies `len` bytes from pos to pos + move, overlapping ranges handled. std::out_of_range when
  // either range leaves the buffer.
  void MoveByte(int32_t pos, int32_t len, int32_t move);

 private:
  // Grows the logical length to at least n.
  void GrowTo(int64_t n);
  void Store(int32_t pos, std::span<const uint8_t> bytes);

  std::vector<uint8_t> mData;  // empty until first use
  int32_t len = 0;

 public:
  bool flag = false;  // no operation reads or writes it
};

}  // namespace LuaBehaviour
