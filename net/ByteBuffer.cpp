/*
 * Writes and reads typed values in an in-memory stream, most significant byte first. Numbers of
 * two or more bytes pass through WriteValue and ReadValue, and strings and byte blocks put a count
 * in front. Each access goes through Writer() or Reader(), which throw once these are gone.
 * Because the position is shared, bytes just written can be read back only after moving it or from
 * a new buffer made over ToBytes().
 */
#include "net/ByteBuffer.h"

#include <stdexcept>

#include "net/Converter.h"

namespace Halvorn {

// The stream has to be initialised first, since writer and reader are built on it; the declaration
// order in the class ensures that.
ByteBuffer::ByteBuffer()
    : stream(std::make_shared<MemoryStream>()),
      writer(std::make_shared<BinaryWriter>(stream)),
      reader(std::make_shared<BinaryReader>(stream)) {}

ByteBuffer::ByteBuffer(std::string data)
    : stream(std::make_shared<MemoryStream>(std::move(data))),
      writer(std::make_shared<BinaryWriter>(stream)),
      reader(std::make_shared<BinaryReader>(stream)) {}

BinaryWriter& ByteBuffer::Writer() {
  if (!writer) throw std::runtime_error("ByteBuffer: no writer (closed)");
  return *writer;
}

BinaryReader& ByteBuffer::Reader() {
  if (!reader) throw std::runtime_error("ByteBuffer: no reader (closed)");
  return *reader;
}

// The swap happens on the local copy, so 0x0102 goes out as 01 02 on any machine.
template <class T>
void ByteBuffer::WriteValue(T v) {
  v = Converter::GetBigEndian(v);
  Writer().Write(std::string_view(reinterpret_cast<const char*>(&v), sizeof v));
}

template <class T>
T ByteBuffer::ReadValue() {
  T v;
  Reader().ReadExactly(&v, sizeof v);
  return Converter::GetBigEndian(v);
}

// Does not use WriteValue, because the converter's swap accepts only 2, 4 or 8 bytes.
void ByteBuffer::WriteByte(uint8_t v) { Writer().Write(std::string_view(reinterpret_cast<const char*>(&v), 1)); }
void ByteBuffer::WriteShort(int16_t v) { WriteValue(v); }
void ByteBuffer::WriteUShort(uint16_t v) { WriteValue(v); }
void ByteBuffer::WriteInt(int32_t v) { WriteValue(v); }
void ByteBuffer::WriteUInt(uint32_t v) { WriteValue(v); }
void ByteBuffer::WriteLong(int64_t v) { WriteValue(v); }
void ByteBuffer::WriteFloat(float v) { WriteValue(v); }
void ByteBuffer::WriteDouble(double v) { WriteValue(v); }

void ByteBuffer::WriteString(std::string_view v) {
  WriteUShort(static_cast<uint16_t>(v.size()));
  Writer().Write(v);
}

// Leaves no count behind, so the reading side must know the length and use ReadBytes(len).
void ByteBuffer::WriteRawBytes(std::string_view v) { Writer().Write(v); }

void ByteBuffer::WriteBytes(std::string_view v) {
  WriteInt(static_cast<int32_t>(v.size()));
  Writer().Write(v);
}

uint8_t ByteBuffer::ReadByte() {
  uint8_t v;
  Reader().ReadExactly(&v, 1);
  return v;
}
int16_t ByteBuffer::ReadShort() { return ReadValue<int16_t>(); }
uint16_t ByteBuffer::ReadUShort() { return ReadValue<uint16_t>(); }
int32_t ByteBuffer::ReadInt32() { return ReadValue<int32_t>(); }
int64_t ByteBuffer::ReadLong() { return ReadValue<int64_t>(); }
float ByteBuffer::ReadFloat() { return ReadValue<float>(); }
double ByteBuffer::ReadDouble() { return ReadValue<double>(); }

std::string ByteBuffer::ReadString() { return Reader().ReadUpTo(ReadUShort()); }

std::string ByteBuffer::ReadBytes() { return ReadBytes(ReadInt32()); }

std::string ByteBuffer::ReadBytes(int32_t len) {
  // The count is signed: FF FF FF FF reads as -1 and is refused here, before the cast would make
  // it a huge size.
  if (len < 0) throw std::out_of_range("ByteBuffer: negative byte count " + std::to_string(len));
  // Never more than what is there, so a count read from the data cannot make us allocate.
  return Reader().ReadUpTo(static_cast<size_t>(len));
}

std::string ByteBuffer::ToBytes() {
  Flush();
  if (!stream) throw std::runtime_error("ByteBuffer: no stream (closed)");
  return stream->ToArray();
}

void ByteBuffer::Flush() { Writer().Flush(); }

// The null checks make a second call harmless.
void ByteBuffer::Close() {
  if (writer) writer->Close();
  if (reader) reader->Close();
  if (stream) stream->Close();
  writer.reset();
  reader.reset();
  stream.reset();
}

}  // namespace Halvorn
