/*
 * Packs a JSON value of a declared type into bytes and reads single values back out of such bytes.
 * Encode gets the code from CodeOfType, writes it first, then passes the value or each array item
 * through EncodeItem to the Append functions. The readers keep no cursor: the caller supplies each
 * position and works out the next one. Unfit input stops encoding with an exception, whereas a
 * read out of range yields a zero value.
 */
#include "core/FieldBlob.h"

#include <bit>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace LuaBehaviour::FieldBlob {

namespace {

bool Within(std::span<const uint8_t> bytes, int64_t pos, int64_t size) {
  // Subtracting the size avoids the overflow that pos + size could cause for a huge pos. With 10
  // bytes and size 8, position 2 passes and 3 fails.
  return pos >= 0 && size >= 0 && pos <= static_cast<int64_t>(bytes.size()) - size;
}

// Goes from the highest byte down, so the byte at pos ends up lowest. The caller must have checked
// that 8 bytes are there.
uint64_t ReadLittle64(std::span<const uint8_t> bytes, int64_t pos) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | bytes[static_cast<size_t>(pos + i)];
  return v;
}

void AppendLittle64(std::vector<uint8_t>& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The path is empty for a single value and an index such as [3] for an array item, giving
// "value[3]".
std::string Where(const std::string& path) { return path.empty() ? "value" : "value" + path; }

void EncodeItem(std::vector<uint8_t>& out, uint8_t type, const nlohmann::json& v, const std::string& path) {
  switch (type) {
    case kInt64:
      if (!v.is_number_integer()) throw std::invalid_argument(Where(path) + ": an integer expected");
      // The library counts unsigned numbers as integers too, and converting one above INT64_MAX to
      // int64_t would change its value.
      if (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT64_MAX))
        throw std::invalid_argument(Where(path) + ": integer beyond the signed 64-bit range");
      AppendInt64(out, v.get<int64_t>());
      return;
    case kString:
    case kLua:
      if (!v.is_string()) throw std::invalid_argument(Where(path) + ": a text expected");
      AppendString(out, v.get_ref<const std::string&>());
      return;
    case kBool:
      if (!v.is_boolean()) throw std::invalid_argument(Where(path) + ": a boolean expected");
      AppendBool(out, v.get<bool>());
      return;
    case kDouble:
      // Integers pass as well, so 3 is stored as 3.0.
      if (!v.is_number()) throw std::invalid_argument(Where(path) + ": a number expected");
      AppendDouble(out, v.get<double>());
      return;
    default: {  // kObject
      if (v.is_null()) {
        AppendUInt16(out, 0);
        return;
      }
      // An unsigned number too large for int64_t converts to a negative one and is refused by the
      // same test.
      if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > int64_t(kMaxCount))
        throw std::invalid_argument(Where(path) + ": a reference index 0..65535 or null expected");
      AppendUInt16(out, static_cast<uint32_t>(v.get<int64_t>()));
      return;
    }
  }
}

}  // namespace

uint8_t CodeOfType(std::string_view typeWord, std::string* element) {
  std::string_view word = typeWord;
  const bool array = word.ends_with("[]");
  if (array) {
    while (!word.empty() && (word.back() == '[' || word.back() == ']')) word.remove_suffix(1);
  }
  if (element) *element = std::string(word);
  // A word not matched below stays an object type, and the match is case-sensitive: "Int" gives 6,
  // while "float[]" gives 5 | 128 = 133.
  uint8_t code = kObject;
  if (word == "int") code = kInt64;
  else if (word == "string") code = kString;
  else if (word == "lua") code = kLua;
  else if (word == "bool") code = kBool;
  else if (word == "float") code = kDouble;
  return array ? static_cast<uint8_t>(code | kArray) : code;
}

uint8_t ReadByte(std::span<const uint8_t> bytes, int64_t pos) {
  return Within(bytes, pos, 1) ? bytes[static_cast<size_t>(pos)] : 0;
}

int32_t ReadUInt16(std::span<const uint8_t> bytes, int64_t pos) {
  if (!Within(bytes, pos, 2)) return 0;
  // The bytes are promoted to int before the shift, so the result runs from 0 to 65535 and is
  // never negative: 0x34, 0x12 reads as 0x1234.
  return bytes[static_cast<size_t>(pos)] | (bytes[static_cast<size_t>(pos + 1)] << 8);
}

int64_t ReadInt64(std::span<const uint8_t> bytes, int64_t pos) {
  return Within(bytes, pos, 8) ? static_cast<int64_t>(ReadLittle64(bytes, pos)) : 0;
}

bool ReadBool(std::span<const uint8_t> bytes, int64_t pos) { return ReadByte(bytes, pos) != 0; }

double ReadDouble(std::span<const uint8_t> bytes, int64_t pos) {
  return Within(bytes, pos, 8) ? std::bit_cast<double>(ReadLittle64(bytes, pos)) : 0.0;
}

bool HasString(std::span<const uint8_t> bytes, int64_t pos) {
  // The count is read only once its two bytes are known to exist. A count of 3 followed by two
  // bytes fails. Callers can use this to tell a missing text from an empty one, since ReadString
  // returns the same for both.
  return Within(bytes, pos, 2) && Within(bytes, pos + 2, ReadUInt16(bytes, pos));
}

std::string ReadString(std::span<const uint8_t> bytes, int64_t pos) {
  if (!HasString(bytes, pos)) return {};
  const auto* first = reinterpret_cast<const char*>(bytes.data() + pos + 2);
  return std::string(first, static_cast<size_t>(ReadUInt16(bytes, pos)));
}

void AppendUInt16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void AppendInt64(std::vector<uint8_t>& out, int64_t value) { AppendLittle64(out, static_cast<uint64_t>(value)); }

void AppendBool(std::vector<uint8_t>& out, bool value) { out.push_back(value ? 1 : 0); }

void AppendDouble(std::vector<uint8_t>& out, double value) { AppendLittle64(out, std::bit_cast<uint64_t>(value)); }

void AppendString(std::vector<uint8_t>& out, std::string_view utf8) {
  // Tested before anything is appended, so out is unchanged when this throws.
  if (utf8.size() > kMaxCount)
    throw std::length_error("a field text holds at most 65535 bytes, this one has " + std::to_string(utf8.size()));
  AppendUInt16(out, static_cast<uint32_t>(utf8.size()));
  out.insert(out.end(), utf8.begin(), utf8.end());
}

// For "int[]" and [7, 8] this writes 129, the count as 2, 0, then two 8-byte integers: 19 bytes in
// all.
std::vector<uint8_t> Encode(std::string_view typeWord, const nlohmann::json& value) {
  std::string element;
  const uint8_t code = CodeOfType(typeWord, &element);
  // A bare "[]" strips down to nothing and would otherwise pass as an object array.
  if (element.empty()) throw std::invalid_argument("no type in \"" + std::string(typeWord) + "\"");
  std::vector<uint8_t> out{code};
  const auto type = static_cast<uint8_t>(code & ~kArray);
  if (!(code & kArray)) {
    EncodeItem(out, type, value, "");
    return out;
  }
  if (!value.is_array()) throw std::invalid_argument("value: an array expected for " + std::string(typeWord));
  // A longer array would have its count cut to the low 16 bits.
  if (value.size() > kMaxCount)
    throw std::length_error("a field array holds at most 65535 items, this one has " + std::to_string(value.size()));
  AppendUInt16(out, static_cast<uint32_t>(value.size()));
  for (size_t i = 0; i < value.size(); ++i) {
    std::string where(1, '[');  // appended, not prefixed: GCC 12 warns wrongly on prefixing
    where += std::to_string(i) + "]";
    EncodeItem(out, type, value[i], where);
  }
  return out;
}

}  // namespace LuaBehaviour::FieldBlob
