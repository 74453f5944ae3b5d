#pragma once
// The big-endian byte buffer of the socket frames, visible to Lua. One stream with a writer and a
// reader on it, so reads and writes share one position. Made without bytes it is an empty,
// growable stream (for composing); made over bytes it is a fixed stream positioned at 0 (for
// parsing). Lua may read and replace `stream`, `writer` and `reader`.
//
// Errors (std::runtime_error): reading a 1-, 2-, 4- or 8-byte value past the end ("end of data");
// any use after Close. ReadString and ReadBytes return fewer bytes when the data ends first; a
// negative length is std::out_of_range. WriteString does not check that the text fits its 16-bit
// count. Not thread-safe: one user at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "net/MemoryStream.h"

namespace Halvorn {

class ByteBuffer {
 public:
  ByteBuffer();
  explicit ByteBuffer(std::string data);
  static std::shared_ptr<ByteBuffer> Create() { return std::make_shared<ByteBuffer>(); }

  void WriteByte(uint8_t v);
  void WriteShort(int16_t v);
  void WriteUShort(uint16_t v);
  void WriteInt(int32_t v);
  void WriteUInt(uint32_t v);
  void WriteLong(int64_t v);
  void WriteFloat(float v);
  void WriteDouble(double v);
  // 16-bit byte count, then the UTF-8 bytes.
  void WriteString(std::string_view v);
  void WriteRawBytes(std::string_view v);
  // 32-bit count, then the bytes.
  void WriteBytes(std::string_view v);

  uint8_t ReadByte();
  int16_t ReadShort();
  uint16_t ReadUShort();
  int32_t ReadInt32();
  int64_t ReadLong();
  float ReadFloat();
  double ReadDouble();
  std::string ReadString();
  std::string ReadBytes();
  std::string ReadBytes(int32_t len);

  // Flushes and copies the whole content, whatever the position.
  std::string ToBytes();
  void Flush();
  // Closes writer, reader and stream and drops all three.
  void Close();

  std::shared_ptr<MemoryStream> stream;
  std::shared_ptr<BinaryWriter> writer;
  std::shared_ptr<BinaryReader> reader;

 private:
  template <class T>
  void WriteValue(T v);
  template <class T>
  T ReadValue();
  BinaryWriter& Writer();
  BinaryReader& Reader();
};

// Installs the Lua surface (Halvorn.ByteBuffer and its stream, writer and reader); once per process.
void RegisterByteBufferLua();

}  // namespace Halvorn
