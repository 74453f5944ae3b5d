#pragma once
// The field blob: the byte form of one declared field value of a scene-configured Lua component
// (LuaBehaviour::LuaBehaviour), as templates carry it. Plain C++, no Lua: the packer encodes blobs
// from readable values with Encode, and the component's decoder reads them with the readers here.
//
//   byte 0        code: 1 int, 2 string, 3 lua, 4 bool, 5 float, 6 object reference;
//                 the same plus 128 for an array
//   single value  the value's encoding from byte 1
//   array         unsigned 16-bit item count at byte 1, then the items back to back from byte 3
//
// Encodings, little-endian: int = signed 64-bit; string and lua = unsigned 16-bit byte count then
// that many UTF-8 bytes (a lua value is the text of a Lua expression); bool = one byte, non-zero
// true; float = IEEE 754 double; object = unsigned 16-bit index into the component's reference
// list, counted from 1, 0 for none.
//
// Lua values are run as code when decoded: like Lua sources, they come only from the app's own
// bundles (templates), never from the network.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace LuaBehaviour::FieldBlob {

constexpr uint8_t kInt64 = 1;
constexpr uint8_t kString = 2;
constexpr uint8_t kLua = 3;
constexpr uint8_t kBool = 4;
constexpr uint8_t kDouble = 5;
constexpr uint8_t kObject = 6;
constexpr uint8_t kArray = 128;
// What a 16-bit count can say: bytes of one text, items of one array, object references.
constexpr size_t kMaxCount = 65535;

// The code of a declared type word ("int", "string", "lua", "bool", "float"; anything else names
// an engine object class), plus kArray when the word ends in "[]" (trailing '[' and ']' are all
// removed, so "int[][]" is an int array). `element` receives the word without the suffix.
uint8_t CodeOfType(std::string_view typeWord, std::string* element = nullptr);

// Reads at byte `pos` of `bytes`. A value that does not lie wholly within `bytes` (or a negative
// position) reads as its zero value: 0, false, 0.0, the empty text.
uint8_t ReadByte(std::span<const uint8_t> bytes, int64_t pos);
int32_t ReadUInt16(std::span<const uint8_t> bytes, int64_t pos);
int64_t ReadInt64(std::span<const uint8_t> bytes, int64_t pos);
bool ReadBool(std::span<const uint8_t> bytes, int64_t pos);
double ReadDouble(std::span<const uint8_t> bytes, int64_t pos);
// The 16-bit count at pos, then that many bytes from pos + 2.
std::string ReadString(std::span<const uint8_t> bytes, int64_t pos);
// Whether a whole text (count and bytes) lies at pos.
bool HasString(std::span<const uint8_t> bytes, int64_t pos);

// Appends one encoded value.
void AppendUInt16(std::vector<uint8_t>& out, uint32_t value);  // the low 16 bits
void AppendInt64(std::vector<uint8_t>& out, int64_t value);
void AppendBool(std::vector<uint8_t>& out, bool value);
void AppendDouble(std::vector<uint8_t>& out, double value);
// std::length_error for a text of more than kMaxCount bytes: its count could not say its length.
void AppendString(std::vector<uint8_t>& out, std::string_view utf8);

// The whole blob of a readable value of the declared type word (see CodeOfType):
//   int: a JSON integer; float: a JSON number; bool: a JSON boolean; string: a JSON string;
//   lua: a JSON string holding the Lua expression; object: the reference index (a JSON integer
//   0..65535) or null for none; an array type: a JSON array of such items.
// std::invalid_argument when the value does not fit the type (the message says where);
// std::length_error for a text or an array longer than kMaxCount.
std::vector<uint8_t> Encode(std::string_view typeWord, const nlohmann::json& value);

}  // namespace LuaBehaviour::FieldBlob
