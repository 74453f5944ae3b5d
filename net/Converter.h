#pragma once
// Byte-order swaps: GetBigEndian and GetLittleEndian turn a value between this machine's order
// and the named one (the same operation both ways). The byte buffer writes and reads through
// GetBigEndian; nothing else depends on it.
#include <bit>
#include <cstdint>
#include <cstring>

namespace Halvorn {

class Converter {
 public:
  template <class T>
  static T GetBigEndian(T value) {
    return std::endian::native == std::endian::big ? value : Swap(value);
  }
  template <class T>
  static T GetLittleEndian(T value) {
    return std::endian::native == std::endian::little ? value : Swap(value);
  }

 private:
  template <class T>
  static T Swap(T value) {
    static_assert(sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8, "16, 32 or 64 bits");
    unsigned char b[sizeof(T)];
    std::memcpy(b, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(b[i], b[sizeof(T) - 1 - i]);
    std::memcpy(&value, b, sizeof(T));
    return value;
  }
};

}  // namespace Halvorn
