// Lua surface of the byte buffer: Halvorn.ByteBuffer with every write and read, and the stream,
// writer and reader it works on (Halvorn.MemoryStream, Halvorn.BinaryWriter, Halvorn.BinaryReader)
// so Lua can read and replace them. Byte arrays are Lua strings.
#include <mutex>

#include "net/ByteBuffer.h"
#include "platform/lua/Class.h"

namespace Halvorn {

// May be called repeatedly and from several threads: later calls do nothing, and simultaneous ones
// wait for the first. If registration throws, the flag stays unset and the next call tries again.
void RegisterByteBufferLua() {
  static std::once_flag once;
  std::call_once(once, [] {
    using S = std::shared_ptr<MemoryStream>;
    // Position can be set from Lua, which is how a script rewinds a buffer it has just written.
    // Length has a getter only; it is changed through SetLength.
    Lua::Class<MemoryStream>("Halvorn.MemoryStream")
        .Constructor<>()
        .Property("Length", &MemoryStream::Length)
        .Property("Position", &MemoryStream::Position, &MemoryStream::SetPosition)
        .Method("SetLength", &MemoryStream::SetLength)
        .Method("ToArray", &MemoryStream::ToArray)
        .Method("Close", &MemoryStream::Close);
    // Takes a shared stream, so a writer made in Lua keeps its stream alive. It offers no write
    // methods here: scripts write through ByteBuffer.
    Lua::Class<BinaryWriter>("Halvorn.BinaryWriter")
        .Constructor<S>()
        .Field("BaseStream", &BinaryWriter::BaseStream)
        .Method("Flush", &BinaryWriter::Flush)
        .Method("Close", &BinaryWriter::Close);
    // Build a replacement reader on the same stream as the writer if both are to go on sharing one
    // position.
    Lua::Class<BinaryReader>("Halvorn.BinaryReader")
        .Constructor<S>()
        .Field("BaseStream", &BinaryReader::BaseStream)
        .Method("Close", &BinaryReader::Close);

    // Replacing stream alone leaves writer and reader on the old one, while ToBytes copies the new
    // one, so scripts should exchange all three together. The two ReadBytes overloads are wrapped
    // in lambdas because the bare member name would be ambiguous. There is no unsigned 32-bit
    // read: 4294967295 written by WriteUInt comes back from ReadInt32 as -1.
    Lua::Class<ByteBuffer>("Halvorn.ByteBuffer")
        .Constructor<>()
        .Constructor<std::string>()
        .StaticMethod("Create", &ByteBuffer::Create)
        .Method("Close", &ByteBuffer::Close)
        .Method("WriteByte", &ByteBuffer::WriteByte)
        .Method("WriteShort", &ByteBuffer::WriteShort)
        .Method("WriteUShort", &ByteBuffer::WriteUShort)
        .Method("WriteInt", &ByteBuffer::WriteInt)
        // Any 32 bits: -1 and 4294967295 write the same bytes.
        .Method("WriteUInt", [](ByteBuffer& b, int64_t v) { b.WriteUInt(static_cast<uint32_t>(v)); })
        .Method("WriteLong", &ByteBuffer::WriteLong)
        .Method("WriteFloat", &ByteBuffer::WriteFloat)
        .Method("WriteDouble", &ByteBuffer::WriteDouble)
        .Method("WriteString", [](ByteBuffer& b, const std::string& v) { b.WriteString(v); })
        .Method("WriteRawBytes", [](ByteBuffer& b, const std::string& v) { b.WriteRawBytes(v); })
        .Method("WriteBytes", [](ByteBuffer& b, const std::string& v) { b.WriteBytes(v); })
        .Method("ReadByte", &ByteBuffer::ReadByte)
        .Method("ReadShort", &ByteBuffer::ReadShort)
        .Method("ReadUShort", &ByteBuffer::ReadUShort)
        .Method("ReadInt32", &ByteBuffer::ReadInt32)
        .Method("ReadLong", &ByteBuffer::ReadLong)
        .Method("ReadFloat", &ByteBuffer::ReadFloat)
        .Method("ReadDouble", &ByteBuffer::ReadDouble)
        .Method("ReadString", &ByteBuffer::ReadString)
        .Method("ReadBytes", [](ByteBuffer& b) { return b.ReadBytes(); })
        .Method("ReadBytes", [](ByteBuffer& b, int32_t len) { return b.ReadBytes(len); })
        .Method("ToBytes", &ByteBuffer::ToBytes)
        .Method("Flush", &ByteBuffer::Flush)
        .Field("stream", &ByteBuffer::stream)
        .Field("writer", &ByteBuffer::writer)
        .Field("reader", &ByteBuffer::reader);
  });
}

}  // namespace Halvorn
