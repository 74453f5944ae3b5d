// Fuzzes ByteBuffer's reads over received bytes: the first byte of each step picks what to read
// (the values of a frame body as Lua reads them), the rest of the input is the buffer.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "net/ByteBuffer.h"
#include "tools/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t steps = std::min<size_t>(data[0] % 16, size - 1);
  Halvorn::ByteBuffer buffer(std::string(Fuzz::Text(data + 1 + steps, size - 1 - steps)));
  for (size_t i = 0; i < steps; ++i) {
    try {
      switch (data[1 + i] % 11) {
        case 0: buffer.ReadByte(); break;
        case 1: buffer.ReadShort(); break;
        case 2: buffer.ReadUShort(); break;
        case 3: buffer.ReadInt32(); break;
        case 4: buffer.ReadLong(); break;
        case 5: buffer.ReadFloat(); break;
        case 6: buffer.ReadDouble(); break;
        case 7: buffer.ReadString(); break;
        case 8: buffer.ReadBytes(); break;
        case 9: buffer.ReadBytes(static_cast<int32_t>(data[1 + i]) - 128); break;
        default: buffer.ToBytes(); break;
      }
    } catch (const std::runtime_error&) {
      // past the end of the data
    } catch (const std::out_of_range&) {
      // a negative length
    }
  }
  buffer.Close();
  return 0;
}
