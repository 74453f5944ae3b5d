#pragma once
// The bundle container, shared by the runtime reader (AssetBundle) and the packer.
//
// A bundle file is [padding][header][name][table][data]; the padding is as long as the load
// offset of the bundle's name, and the reader is handed that offset. All numbers little-endian.
//
//   header (24 bytes):  "HVAB"  u32 version  u32 entryCount  u32 nameSize  u32 tableSize
//                       u32 crc32 (zlib) of the name and the table
//   name:               nameSize bytes, the bundle's own name (UTF-8)
//   table:              entryCount entries, each
//                       u16 nameSize, name bytes, u8 kind, u8 reserved (0), u32 metaSize,
//                       u64 dataOffset, u64 dataSize, u32 crc32
//   data:               the blobs, one per entry in table order with no gaps; an entry's blob is
//                       its meta text (JSON) followed by its data bytes; dataOffset counts from the
//                       start of the data region; crc32 (zlib) covers meta and data.
//
// The data region ends exactly at the end of the file. The reader bounds every count, size and
// offset against the bytes it has before it allocates or reads anything.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::BundleFormat {

inline constexpr char kMagic[4] = {'H', 'V', 'A', 'B'};
inline constexpr uint32_t kVersion = 1;
inline constexpr size_t kHeaderSize = 24;
inline constexpr size_t kMaxNameSize = 1024;  // an asset or bundle name
// Smallest table entry: a one-byte name.
inline constexpr size_t kMinEntrySize = 2 + 1 + 1 + 1 + 4 + 8 + 8 + 4;

// What an entry holds; decides how its meta and data are read.
enum class AssetKind : uint8_t {
  Text = 1,         // data: the bytes
  Texture = 2,      // data: PNG; meta: {"sprites":[...]} when the texture is cut into sprites
  SpriteAtlas = 3,  // data: the pages' PNGs one after another; meta: pages and sprites
  Material = 4,     // meta: {"shader": ..., "properties": {...}}
  AudioClip = 5,    // data: the encoded sound; meta: {"channels","frequency","samples"}
  Data = 6,         // meta: {"type": ..., "data": ...}
  Template = 7,     // meta: the scene-object tree
  Manifest = 8,     // meta: {"bundles": {name: [direct dependencies]}}
};
bool IsKnownKind(uint8_t kind);

struct Entry {
  std::string name;  // lower-case, as assets are addressed in a bundle
  AssetKind kind = AssetKind::Text;
  std::string meta;
  std::string data;
};

// The table as read: where each entry's bytes lie in the buffer that was parsed.
struct EntryInfo {
  std::string name;
  AssetKind kind = AssetKind::Text;
  uint64_t blobOffset = 0;  // from the start of the parsed buffer
  uint32_t metaSize = 0;
  uint64_t dataSize = 0;
  uint32_t crc32 = 0;
};

struct Index {
  std::string bundleName;
  std::vector<EntryInfo> entries;  // in file order; names are unique
};

// The bytes of a bundle without its padding. Fails (returns none, sets error) on a name that is
// empty, too long or repeated, or an unknown kind.
std::optional<std::string> Write(const std::string& bundleName, const std::vector<Entry>& entries,
                                 std::string& error);

// Parses the header and table of `bytes` (a bundle without its padding). Every failure is an
// error text, never a crash or an out-of-bounds read.
std::optional<Index> Read(std::string_view bytes, std::string& error);
// The same from `head`, the first bytes of a bundle that is `size` bytes long in all
// (head.size() <= size): the data region is what follows the table, whether in `head` or not.
std::optional<Index> Read(std::string_view head, uint64_t size, std::string& error);
// How many first bytes of a bundle Read needs (header, name and table), as its header tells;
// kHeaderSize while `header` holds fewer bytes than that. Not bounded: callers bound it by the
// bundle's size.
uint64_t IndexSize(std::string_view header);

// An entry's meta and data, after checking its checksum against `bytes` (the parsed buffer).
bool ReadBlob(std::string_view bytes, const EntryInfo& entry, std::string_view& meta,
              std::string_view& data, std::string& error);
// The same from `blob`, the entry's own bytes (its meta and data) read on their own.
bool SplitBlob(std::string_view blob, const EntryInfo& entry, std::string_view& meta,
               std::string_view& data, std::string& error);

}  // namespace Engine::BundleFormat
