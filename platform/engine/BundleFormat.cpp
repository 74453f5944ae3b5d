/*
 * Packs assets into one byte string and parses such bytes back into an index, checking sizes,
 * order and checksums on the way. Write validates the entries while building the table, then puts
 * header, name, table and blobs together. On the reading side, IndexSize tells how many leading
 * bytes are needed, Read turns them into an Index, and ReadBlob or SplitBlob then cuts one entry's
 * blob into meta and data. The parsed meta and data are views into the caller's buffer, which must
 * outlive them. Failures are reported through the error string, with no exception thrown by the
 * checks.
 */
#include "platform/engine/BundleFormat.h"

#include <libdeflate.h>

#include <cstring>
#include <limits>
#include <unordered_set>

namespace Engine::BundleFormat {

namespace {

void PutU16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}
void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void PutU64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// The standard CRC-32 (the one zlib computes), through libdeflate's faster implementation.
uint32_t Crc(std::string_view a, std::string_view b) {
  // Feeding the first checksum in as the seed of the second gives the CRC of a followed by b,
  // without joining them in memory.
  uint32_t crc = libdeflate_crc32(0, a.data(), a.size());
  return libdeflate_crc32(crc, b.data(), b.size());
}

// Looks only at ASCII A to Z, so the bytes of multi-byte UTF-8 characters pass whatever their
// case.
bool IsLowerCase(const std::string& s) {
  for (char c : s)
    if (c >= 'A' && c <= 'Z') return false;
  return true;
}

// Reads little-endian numbers from a bounded buffer; every read checks what is left.
class Cursor {
 public:
  explicit Cursor(std::string_view bytes) : bytes_(bytes) {}
  size_t Position() const { return pos_; }
  size_t Left() const { return bytes_.size() - pos_; }

  bool U8(uint8_t& v) {
    if (Left() < 1) return false;
    v = static_cast<uint8_t>(bytes_[pos_++]);
    return true;
  }
  bool U16(uint16_t& v) { return Number(v, 2); }
  bool U32(uint32_t& v) { return Number(v, 4); }
  bool U64(uint64_t& v) { return Number(v, 8); }
  // Compares n with what is left instead of adding it to the position, so a huge n cannot
  // overflow. The result is a view, not a copy, and a failed read leaves the position where it
  // was.
  bool Bytes(size_t n, std::string_view& out) {
    if (Left() < n) return false;
    out = bytes_.substr(pos_, n);
    pos_ += n;
    return true;
  }

 private:
  // The cast to uint8_t comes first because a signed char of 0x80 or more would otherwise spread
  // its sign bit over the higher bytes. Bytes 34 12 (hex) read as a U16 give 0x1234.
  template <class T>
  bool Number(T& v, int size) {
    if (Left() < static_cast<size_t>(size)) return false;
    v = 0;
    for (int i = 0; i < size; ++i)
      v |= static_cast<T>(static_cast<uint8_t>(bytes_[pos_ + i])) << (8 * i);
    pos_ += size;
    return true;
  }

  std::string_view bytes_;
  size_t pos_ = 0;
};

bool Fail(std::string& error, std::string text) {
  error = std::move(text);
  return false;
}

}  // namespace

// A plain range test, which relies on the enum values running without gaps from Text to Manifest.
// A kind added after Manifest is rejected by both Write and Read until this bound moves.
bool IsKnownKind(uint8_t kind) {
  return kind >= static_cast<uint8_t>(AssetKind::Text) && kind <= static_cast<uint8_t>(AssetKind::Manifest);
}

std::optional<std::string> Write(const std::string& bundleName, const std::vector<Entry>& entries,
                                 std::string& error) {
  if (bundleName.size() > kMaxNameSize) {
    error = "bundle name too long: " + bundleName;
    return std::nullopt;
  }
  if (entries.size() > std::numeric_limits<uint32_t>::max()) {
    error = "too many entries";
    return std::nullopt;
  }
  std::unordered_set<std::string> seen;
  std::string table;
  // Running start of the next blob within the data region. Entries of 10+90 and 5+20 bytes get
  // offsets 0 and 100, and the total of 125 also sizes the output buffer below.
  uint64_t dataOffset = 0;
  for (const Entry& e : entries) {
    if (e.name.empty() || e.name.size() > kMaxNameSize) {
      error = "bad asset name \"" + e.name + "\"";
      return std::nullopt;
    }
    if (!IsLowerCase(e.name)) {
      error = "asset name not lower-case: " + e.name;
      return std::nullopt;
    }
    if (!seen.insert(e.name).second) {
      error = "asset name repeated: " + e.name;
      return std::nullopt;
    }
    if (!IsKnownKind(static_cast<uint8_t>(e.kind))) {
      error = "unknown asset kind for " + e.name;
      return std::nullopt;
    }
    if (e.meta.size() > std::numeric_limits<uint32_t>::max()) {
      error = "meta too large: " + e.name;
      return std::nullopt;
    }
    // The cast cannot lose bits, since the name was checked against kMaxNameSize (1024) above.
    PutU16(table, static_cast<uint16_t>(e.name.size()));
    table += e.name;
    table.push_back(static_cast<char>(e.kind));
    // The reserved byte; Read rejects an entry where it is not 0.
    table.push_back(0);
    PutU32(table, static_cast<uint32_t>(e.meta.size()));
    PutU64(table, dataOffset);
    PutU64(table, e.data.size());
    PutU32(table, Crc(e.meta, e.data));
    dataOffset += e.meta.size() + e.data.size();
  }
  if (table.size() > std::numeric_limits<uint32_t>::max()) {
    error = "table too large";
    return std::nullopt;
  }
  std::string out;
  out.reserve(kHeaderSize + bundleName.size() + table.size() + dataOffset);
  out.append(kMagic, 4);
  PutU32(out, kVersion);
  PutU32(out, static_cast<uint32_t>(entries.size()));
  PutU32(out, static_cast<uint32_t>(bundleName.size()));
  PutU32(out, static_cast<uint32_t>(table.size()));
  PutU32(out, Crc(bundleName, table));
  out += bundleName;
  out += table;
  // Must go through the entries in the same order as the table loop, with meta before data, or the
  // offsets and checksums already written would not match.
  for (const Entry& e : entries) {
    out += e.meta;
    out += e.data;
  }
  return out;
}

std::optional<Index> Read(std::string_view bytes, std::string& error) { return Read(bytes, bytes.size(), error); }

// Trusts the sizes in the header without checking magic or checksum; Read does that later. A name
// of 10 bytes and a table of 200 give 24 + 10 + 200 = 234. The sum is done in 64 bits so that two
// large 32-bit sizes cannot wrap.
uint64_t IndexSize(std::string_view header) {
  if (header.size() < kHeaderSize) return kHeaderSize;
  Cursor c(header.substr(12));  // past magic, version and entry count
  uint32_t nameSize = 0, tableSize = 0;
  c.U32(nameSize);
  c.U32(tableSize);
  return kHeaderSize + uint64_t{nameSize} + tableSize;
}

std::optional<Index> Read(std::string_view head, uint64_t size, std::string& error) {
  Cursor c(head);
  std::string_view magic;
  uint32_t version = 0, count = 0, nameSize = 0, tableSize = 0, tableCrc = 0;
  if (!c.Bytes(4, magic) || !c.U32(version) || !c.U32(count) || !c.U32(nameSize) || !c.U32(tableSize) ||
      !c.U32(tableCrc)) {
    error = "file too short for a bundle header";
    return std::nullopt;
  }
  if (std::memcmp(magic.data(), kMagic, 4) != 0) {
    error = "not a bundle (bad magic)";
    return std::nullopt;
  }
  if (version != kVersion) {
    error = "unsupported bundle format version " + std::to_string(version);
    return std::nullopt;
  }
  Index index;
  std::string_view name;
  if (nameSize > kMaxNameSize || !c.Bytes(nameSize, name)) {
    error = "bad bundle name size";
    return std::nullopt;
  }
  index.bundleName.assign(name);
  std::string_view tableBytes;
  if (!c.Bytes(tableSize, tableBytes)) {
    error = "table runs past the end of the file";
    return std::nullopt;
  }
  // Checked before any table field is interpreted, so accidental damage is reported as such and
  // not as some odd entry.
  if (Crc(name, tableBytes) != tableCrc) {
    error = "bundle table is damaged (checksum)";
    return std::nullopt;
  }
  // Bounds the count before it is used to reserve memory. An entry takes at least 29 bytes, so a
  // 290-byte table can hold 10 at most.
  if (count > tableBytes.size() / kMinEntrySize) {
    error = "entry count does not fit the table";
    return std::nullopt;
  }
  const uint64_t dataStart = c.Position();
  // Relies on size being at least head.size(): the header, name and table were all read from head,
  // so dataStart cannot then exceed size.
  const uint64_t dataSize = size - dataStart;
  index.entries.reserve(count);
  // Holds views into the table bytes, which stay valid for the whole loop; the names kept in the
  // index are copied.
  std::unordered_set<std::string_view> seen;
  uint64_t used = 0;  // data bytes claimed by the entries so far
  Cursor t(tableBytes);
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t entryNameSize = 0;
    std::string_view entryName;
    uint8_t kind = 0, pad = 0;
    EntryInfo e;
    uint64_t offset = 0;
    if (!t.U16(entryNameSize) || entryNameSize == 0 || entryNameSize > kMaxNameSize ||
        !t.Bytes(entryNameSize, entryName) || !t.U8(kind) || !t.U8(pad) || pad != 0 || !t.U32(e.metaSize) ||
        !t.U64(offset) || !t.U64(e.dataSize) || !t.U32(e.crc32)) {
      error = "table entry " + std::to_string(i) + " is damaged";
      return std::nullopt;
    }
    if (!IsKnownKind(kind)) {
      error = "table entry " + std::to_string(i) + " has an unknown kind";
      return std::nullopt;
    }
    // Blobs follow each other in table order; offset + metaSize + dataSize stays within the
    // region, checked without overflow.
    if (offset != used || e.metaSize > dataSize - used || e.dataSize > dataSize - used - e.metaSize) {
      error = "table entry " + std::to_string(i) + " points outside the data";
      return std::nullopt;
    }
    // Cannot overflow, as the check above keeps used at or below dataSize. It is also the only
    // offset the next entry may have, which rules out gaps and overlaps.
    used += e.metaSize + e.dataSize;
    if (!seen.insert(entryName).second) {
      error = "asset name repeated: " + std::string(entryName);
      return std::nullopt;
    }
    e.name.assign(entryName);
    e.kind = static_cast<AssetKind>(kind);
    // Turns the offset within the data region into one from the start of the bundle, the form
    // ReadBlob expects.
    e.blobOffset = dataStart + offset;
    index.entries.push_back(std::move(e));
  }
  if (t.Left() != 0) {
    error = "table size does not match its entries";
    return std::nullopt;
  }
  // The per-entry checks only catch data that is too short; this one also catches extra bytes
  // after the last blob.
  if (used != dataSize) {
    error = "data size does not match the table (truncated or extended file)";
    return std::nullopt;
  }
  return index;
}

bool ReadBlob(std::string_view bytes, const EntryInfo& entry, std::string_view& meta, std::string_view& data,
              std::string& error) {
  // Each subtraction is protected by the comparison before it, so the order of the three tests
  // matters.
  if (entry.blobOffset > bytes.size() || entry.metaSize > bytes.size() - entry.blobOffset ||
      entry.dataSize > bytes.size() - entry.blobOffset - entry.metaSize)
    return Fail(error, "asset " + entry.name + " lies outside the bundle");
  return SplitBlob(bytes.substr(entry.blobOffset, entry.metaSize + entry.dataSize), entry, meta, data, error);
}

bool SplitBlob(std::string_view blob, const EntryInfo& entry, std::string_view& meta, std::string_view& data,
               std::string& error) {
  // The blob must be exactly meta plus data long; a longer one fails too.
  if (entry.metaSize > blob.size() || entry.dataSize != blob.size() - entry.metaSize)
    return Fail(error, "asset " + entry.name + " lies outside the bundle");
  meta = blob.substr(0, entry.metaSize);
  data = blob.substr(entry.metaSize);
  // The views are already set when the checksum fails, so callers must go by the return value.
  if (Crc(meta, data) != entry.crc32) return Fail(error, "asset " + entry.name + " is damaged (checksum)");
  return true;
}

}  // namespace Engine::BundleFormat
