/*
 * Turns the field declarations in a Lua module's source, together with stored byte blobs, into
 * values in a component's Lua table. SerializeObjectList::PushData drives the work: at a module's
 * first use the declaration block is split into lines and each supported line becomes a record,
 * cached by module path. Each declared name with a non-empty blob then goes to
 * SerializeTypeDataFactoy::SetData, where the blob's own first byte, not the declared record,
 * decides how the value is read. The records can also decode by themselves through their virtual
 * SetData, and there the array records fall back to the declared default. The cache, the shared
 * decode buffer and its nesting count are process-wide state.
 */
#include "luaenv/LuaFieldDeclarations.h"

// Must come before pcre2.h: it selects the 8-bit library, and the unsuffixed pcre2 names below
// depend on it.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "core/Log.h"

#include <stdexcept>
#include <unordered_map>

#include "core/ByteDataHelper.h"
#include "core/FieldBlob.h"
#include "luaenv/SceneLuaBehaviour.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/EngineLog.h"
#include "platform/lua/State.h"

namespace LuaBehaviour {

namespace {

// The work one match may do, as KTool.Match bounds it.
pcre2_match_context* Limits() {
  // Created on first use and shared by every Pattern. Exceeding a limit makes pcre2_match return a
  // negative code, which Match logs and reports as no match.
  static const std::unique_ptr<pcre2_match_context, decltype(&pcre2_match_context_free)> context = [] {
    std::unique_ptr<pcre2_match_context, decltype(&pcre2_match_context_free)> c(pcre2_match_context_create(nullptr),
                                                                                &pcre2_match_context_free);
    pcre2_set_match_limit(c.get(), 1'000'000);
    // Bounds nested backtracking, while the match limit bounds total work. PCRE2 applies the depth
    // limit only in its interpreter, so JIT-compiling the patterns would take this bound away.
    pcre2_set_depth_limit(c.get(), 10'000);
    return c;
  }();
  return context.get();
}

// A compiled pattern in UTF mode with Unicode properties (\w and \s take every script). Invalid
// UTF-8 in a subject never matches instead of failing the whole match.
class Pattern {
 public:
  Pattern(std::string_view pattern, uint32_t extra) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    // The length is passed explicitly, so the pattern needs no terminating zero. extra adds
    // options for one pattern, such as PCRE2_DOTALL for the block search.
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                          PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF | extra, &error, &offset, nullptr);
    // Throwing here leaks nothing, as there is no compiled code yet. The patterns in this
    // namespace are function-local statics, so after a throw the next call tries the construction
    // again.
    if (!code_) {
      PCRE2_UCHAR message[256];
      pcre2_get_error_message(error, message, sizeof message);
      throw std::logic_error("bad pattern at " + std::to_string(offset) + ": " + reinterpret_cast<char*>(message));
    }
  }
  ~Pattern() { pcre2_code_free(code_); }
  // The object owns code_ and frees it in the destructor; a copy would free the same code twice.
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;

  // The groups of the first match (an unset group is empty); none without a match.
  std::optional<std::vector<std::string>> Match(std::string_view subject) const {
    // Sized from the pattern, so every group has a slot and the return code 0, which means too few
    // slots, cannot occur.
    std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
        pcre2_match_data_create_from_pattern(code_, nullptr), &pcre2_match_data_free);
    const int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, data.get(),
                               Limits());
    if (rc < 0) {
      // Sources come from bundles and hot updates: a match that runs out of its budget is none.
      if (rc != PCRE2_ERROR_NOMATCH)
        Halvorn::Log::Error("field declarations: a line could not be matched (pcre2 error {0})", rc);
      return std::nullopt;
    }
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data.get());
    std::vector<std::string> groups;
    // Pair 0 is the whole match and is left out, so groups[0] is the first capture group. Each
    // pair holds a start and an end offset into subject.
    for (uint32_t i = 1; i < pcre2_get_ovector_count(data.get()); ++i) {
      // An optional group that took no part, such as the default in "string title", has no offsets
      // to cut with. It becomes an empty text, which keeps the later groups at their index.
      if (ov[2 * i] == PCRE2_UNSET) groups.emplace_back();
      else groups.emplace_back(subject.substr(ov[2 * i], ov[2 * i + 1] - ov[2 * i]));
    }
    return groups;
  }

 private:
  pcre2_code* code_ = nullptr;
};

// The result is a view into s and lives only as long as the text behind it. For " ab " the first
// kept index is 1 and the last 2, giving a length of 2 - 1 + 1 = 2.
std::string_view Trim(std::string_view s) {
  constexpr std::string_view ws = " \t\n\r\v\f";
  const size_t first = s.find_first_not_of(ws);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(ws) - first + 1);
}

// The classes a field may reference that the component registry does not name.
bool IsEngineObjectClass(const std::string& name) {
  // Names are compared as whole, case-sensitive texts including the prefix, so "GameObject" alone
  // is not found here.
  static const char* const classes[] = {"Engine.GameObject", "Engine.Transform",    "Engine.Component",
                                        "Engine.Sprite",     "Engine.SpriteAtlas",  "Engine.Texture",
                                        "Engine.Texture2D",  "Engine.Material",     "Engine.TextAsset",
                                        "Engine.AudioClip",  "Engine.DataAsset",    "Engine.GameObjectTemplate"};
  for (const char* c : classes)
    if (name == c) return true;
  return false;
}

// The value of a Lua expression text stored at pos: the first value of "return " + text run as
// the chunk "chunk" in the table's environment; nil for an empty or cut-off text.
Lua::Value Evaluate(const Lua::Table& table, std::span<const uint8_t> bytes, int64_t pos) {
  // The prefix turns an expression into a chunk: "{1, 2}" runs as "return {1, 2}", and "1, 2"
  // yields just 1. The table only supplies the Lua state and is not handed to the chunk, unlike in
  // SetLuaData, where names resolve in the table.
  if (!FieldBlob::HasString(bytes, pos)) return {};
  const std::string text = FieldBlob::ReadString(bytes, pos);
  if (text.empty()) return {};
  Lua::State* env = table.GetState();
  if (!env) throw Lua::Error("Lua environment disposed");
  auto results = env->DoString("return " + text, "chunk");
  return results.empty() ? Lua::Value() : results.front();
}

// The shared decoding buffer, or a private one when a decode runs inside another (a lua value
// whose evaluation makes components that fill their own fields).
class DecodeBuffer {
 public:
  // The outermost decode takes the shared buffer and nested ones take own_. Without that, an inner
  // SetBytes would replace the bytes the outer decode is still reading.
  DecodeBuffer() : buffer_(depth_ == 0 ? &ByteDataHelper::Instance() : &own_) { ++depth_; }
  ~DecodeBuffer() { --depth_; }
  ByteDataHelper& operator*() { return *buffer_; }

 private:
  // Counts the live instances. The destructor lowers it during unwinding too, so a Lua::Error from
  // an evaluated value does not leave later decodes believing they are nested.
  static inline int depth_ = 0;
  ByteDataHelper own_;
  ByteDataHelper* buffer_;
};

// The checks of the array records: the default is assigned (true returned) for a blob shorter
// than 2 bytes or of another code.
bool ArrayFallsBack(const SerializeTypeData& record, const Lua::Table& table, std::span<const uint8_t> bytes,
                    int point) {
  // Too short to hold a code and a count. Unlike a code mismatch, this case is not logged. In
  // both, the default is assigned under the record's own name, since SetLuaData takes no key.
  if (bytes.size() < 2) {
    record.SetLuaData(table, record.defulatValue);
    return true;
  }
  const uint8_t code = FieldBlob::ReadByte(bytes, point);
  if (code != record.bType) {
    Engine::EngineLog::Log("序列化数据与当前数据类型不一致:" + std::to_string(code) + "   " + std::to_string(record.bType));
    record.SetLuaData(table, record.defulatValue);
    return true;
  }
  return false;
}

// Both texts are Lua source, not values. Only an empty declaration is replaced; a declared "nil"
// or "0" stays as written.
std::string OrDefault(std::string declared, const char* fallback) { return declared.empty() ? fallback : declared; }

// The object an index of a blob names: counted from 1; none for 0, beyond the list, or destroyed.
Engine::Object* ObjectAt(const ObjectList& objects, int index) {
  // With three objects, index 3 reads slot 2 and index 4 gives none. The test for 0 also keeps
  // index - 1 from wrapping around when it is cast to size_t.
  if (index <= 0 || index > static_cast<int>(objects.size())) return nullptr;
  return objects[static_cast<size_t>(index - 1)].Get();
}

}  // namespace

// --- records -------------------------------------------------------------------------------------

void SerializeTypeData::SetData(const Lua::Value&, const Lua::Table& table, std::span<const uint8_t>, int) const {
  SetLuaData(table, defulatValue);
}

void SerializeTypeData::SetLuaData(const Lua::Table& table, const std::string& value) const {
  Lua::State* env = table.GetState();
  if (!env) throw Lua::Error("Lua environment disposed");
  // The assignment compiles with `table` as its _ENV, so the name and the names inside the
  // expression resolve in the table.
  Lua::Function run = env->LoadBuffer(
      "local code, env = ...\n"
      "local f, err = load(code, 'chunk', 't', env)\n"
      "if not f then error(err, 0) end\n"
      "f()\n",
      "=SetLuaData");
  // For a field count with the default 3 the chunk text is "count = 3". The name becomes code, so
  // a reserved Lua word would fail to compile. Mode 't' in the wrapper refuses precompiled chunks,
  // and level 0 in error passes the message on without an added position.
  run.Call<void>(name + " = " + value, table);
}

// Without a declared default the string and lua records take the empty text and nil: an empty
// right-hand side would not compile.
SerializeTypeData_Int64::SerializeTypeData_Int64(std::string n, std::string d)
    : SerializeTypeData(std::move(n), OrDefault(std::move(d), "0"), FieldBlob::kInt64) {}
// The fallback is two quote characters, the Lua source of an empty string.
SerializeTypeData_String::SerializeTypeData_String(std::string n, std::string d)
    : SerializeTypeData(std::move(n), OrDefault(std::move(d), "\"\""), FieldBlob::kString) {}
SerializeTypeData_lua::SerializeTypeData_lua(std::string n, std::string d)
    : SerializeTypeData(std::move(n), OrDefault(std::move(d), "nil"), FieldBlob::kLua) {}
SerializeTypeData_bool::SerializeTypeData_bool(std::string n, std::string d)
    : SerializeTypeData(std::move(n), OrDefault(std::move(d), "false"), FieldBlob::kBool) {}
// Written as 0.0 so that Lua versions with separate integer and float subtypes produce a float.
SerializeTypeData_double::SerializeTypeData_double(std::string n, std::string d)
    : SerializeTypeData(std::move(n), OrDefault(std::move(d), "0.0"), FieldBlob::kDouble) {}
// The record keeps its own copy of the list, so later changes to the caller's list do not reach
// it.
SerializeTypeData_object::SerializeTypeData_object(std::string n, std::string d, ObjectList all)
    : SerializeTypeData(std::move(n), OrDefault(std::move(d), "nil"), FieldBlob::kObject), allObject(std::move(all)) {}

// The GetValue methods read at p without checking the blob's type code; the caller must have
// picked the record that fits the data.
int64_t SerializeTypeData_Int64::GetValue(std::span<const uint8_t> b, int p) const { return FieldBlob::ReadInt64(b, p); }
std::string SerializeTypeData_String::GetValue(std::span<const uint8_t> b, int p) const {
  return FieldBlob::ReadString(b, p);
}
std::string SerializeTypeData_lua::GetValue(std::span<const uint8_t> b, int p) const { return FieldBlob::ReadString(b, p); }
bool SerializeTypeData_bool::GetValue(std::span<const uint8_t> b, int p) const { return FieldBlob::ReadBool(b, p); }
double SerializeTypeData_double::GetValue(std::span<const uint8_t> b, int p) const { return FieldBlob::ReadDouble(b, p); }
// The index is read as an unsigned 16-bit number, so a blob can address at most 65535 objects.
Engine::Object* SerializeTypeData_object::GetValue(std::span<const uint8_t> b, int p) const {
  return GetObjectAtIndex(FieldBlob::ReadUInt16(b, p));
}

Engine::Object* SerializeTypeData_object::GetObjectAtIndex(int index) const { return ObjectAt(allObject, index); }

// Writes the bare value. The type code that SerializeTypeDataFactoy::SetData expects in front of
// it is not added here.
std::vector<uint8_t> SerializeTypeData_Int64::ToBytes(int64_t v) const {
  std::vector<uint8_t> out;
  FieldBlob::AppendInt64(out, v);
  return out;
}
std::vector<uint8_t> SerializeTypeData_String::ToBytes(std::string_view v) const {
  std::vector<uint8_t> out;
  FieldBlob::AppendString(out, v);
  return out;
}
std::vector<uint8_t> SerializeTypeData_lua::ToBytes(std::string_view v) const {
  std::vector<uint8_t> out;
  FieldBlob::AppendString(out, v);
  return out;
}
std::vector<uint8_t> SerializeTypeData_bool::ToBytes(bool v) const {
  std::vector<uint8_t> out;
  FieldBlob::AppendBool(out, v);
  return out;
}
std::vector<uint8_t> SerializeTypeData_double::ToBytes(double v) const {
  std::vector<uint8_t> out;
  FieldBlob::AppendDouble(out, v);
  return out;
}
std::vector<uint8_t> SerializeTypeData_object::ToBytes(const Engine::Object* v) const {
  return {static_cast<uint8_t>(v && !v->IsDestroyed() ? 1 : 0)};
}

// As an array element the record is called with the item's index as key and the item's offset as
// p, and its own name plays no part.
void SerializeTypeData_Int64::SetData(const Lua::Value& key, const Lua::Table& t, std::span<const uint8_t> b, int p) const {
  t.Set(key, GetValue(b, p));
}
void SerializeTypeData_String::SetData(const Lua::Value& key, const Lua::Table& t, std::span<const uint8_t> b, int p) const {
  t.Set(key, GetValue(b, p));
}
// GetValue returns the expression's text, but what lands in the table is its evaluated result. A
// failing expression raises Lua::Error through this call.
void SerializeTypeData_lua::SetData(const Lua::Value& key, const Lua::Table& t, std::span<const uint8_t> b, int p) const {
  t.Set(key, Evaluate(t, b, p));
}
void SerializeTypeData_bool::SetData(const Lua::Value& key, const Lua::Table& t, std::span<const uint8_t> b, int p) const {
  t.Set(key, GetValue(b, p));
}
void SerializeTypeData_double::SetData(const Lua::Value& key, const Lua::Table& t, std::span<const uint8_t> b, int p) const {
  t.Set(key, GetValue(b, p));
}
void SerializeTypeData_object::SetData(const Lua::Value& key, const Lua::Table& t, std::span<const uint8_t> b, int p) const {
  t.Set(key, GetValue(b, p));
}

// The code is the element's code with the array flag set. The base is initialised before the
// members, so element->bType is read before element is moved away; element must not be null.
SerializeTypeDataArray1::SerializeTypeDataArray1(std::string n, std::string d, uint16_t width,
                                                 std::shared_ptr<const SerializeTypeData> element)
    : SerializeTypeData(std::move(n), OrDefault(std::move(d), "{}"), static_cast<uint8_t>(element->bType | FieldBlob::kArray)),
      bLen(width),
      singleInstance(std::move(element)) {}

// No item width is needed, because each item carries its own length.
SerializeTypeDataArray2::SerializeTypeDataArray2(std::string n, std::string d, std::shared_ptr<const SerializeTypeData> element)
    : SerializeTypeData(std::move(n), OrDefault(std::move(d), "{}"), static_cast<uint8_t>(element->bType | FieldBlob::kArray)),
      singleInstance(std::move(element)) {}

void SerializeTypeDataArray1::SetData(const Lua::Value& key, const Lua::Table& table, std::span<const uint8_t> bytes,
                                      int point) const {
  if (ArrayFallsBack(*this, table, bytes, point)) return;
  // The layout is the code at point, a 16-bit count after it, and items from point + 3. With point
  // 0 and bLen 8 the items start at 3, 11 and 19.
  const int count = FieldBlob::ReadUInt16(bytes, int64_t(point) + 1);
  Lua::Table t = Lua::Table::Create(table.L());
  for (int i = 0; i < count; ++i) singleInstance->SetData(Lua::Value(i), t, bytes, point + 3 + i * bLen);
  table.Set(key, t);
}

void SerializeTypeDataArray2::SetData(const Lua::Value& key, const Lua::Table& table, std::span<const uint8_t> bytes,
                                      int point) const {
  if (ArrayFallsBack(*this, table, bytes, point)) return;
  const int count = FieldBlob::ReadUInt16(bytes, int64_t(point) + 1);
  Lua::Table t = Lua::Table::Create(table.L());
  // Items have to be walked in order, since each start depends on the lengths before it. For "ab"
  // and "c" with point 0, p goes 3, 3 + 2 + 2 = 7, then 7 + 2 + 1 = 10. It is 64 bits wide so that
  // the additions cannot overflow before the clamp to the blob's size.
  int64_t p = int64_t(point) + 3;
  for (int i = 0; i < count; ++i) {
    // Past the blob's end p stops growing and the items read as zero values.
    singleInstance->SetData(Lua::Value(i), t, bytes, static_cast<int>(std::min<int64_t>(p, bytes.size())));
    p += 2 + FieldBlob::ReadUInt16(bytes, p);
  }
  table.Set(key, t);
}

// --- the factory -----------------------------------------------------------------------------

// The three parts as matched: the same matches, but a match starts only at the beginning of a
// type word (look-behind) and no quantifier gives back what it took (possessive), so a long line
// costs linear time instead of retrying every suffix of a long word.
const std::string SerializeTypeDataFactoy::FullPattern =
    R"(((?<![\w\.\[\]])[\w\.\[\]]++)\s++([a-zA-Z_][a-zA-Z0-9_]*+)\s*+(?:=\s*+([^;]++))?\s*+;?)";

std::optional<std::string> FindDeclarationBlock(std::string_view source) {
  // PCRE2_DOTALL lets a dot cross line ends, which a block of several lines needs. The pattern
  // must contain a capture group, because its first group is returned as the block.
  static const Pattern block(LuaBehaviour::pattern, PCRE2_DOTALL);
  auto groups = block.Match(source);
  if (!groups) return std::nullopt;
  return std::move((*groups)[0]);
}

std::vector<SerializeTypeDataFactoy::Line> SerializeTypeDataFactoy::ParseLines(std::string_view block) {
  static const Pattern line(FullPattern, 0);
  std::vector<Line> lines;
  size_t start = 0;
  // With <= the loop also visits an empty tail, and it ends because start becomes size + 1 after
  // the last piece. For "int a\r\nlua b" the pieces are 0 to 5, an empty one at 6, and 7 to 12.
  while (start <= block.size()) {
    size_t end = block.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = block.size();
    const std::string_view piece = Trim(block.substr(start, end - start));
    start = end + 1;
    if (piece.empty()) continue;
    // "int count = 3;" gives "int", "count" and "3". The match may begin anywhere, so "-- int
    // count = 3" inside the block still declares the field; only the first declaration on a line
    // is taken.
    auto groups = line.Match(piece);
    if (!groups) continue;
    // The default group runs up to the semicolon and so includes blanks before it: "= 3 ;"
    // captures "3 " and is stored as "3".
    lines.push_back({std::move((*groups)[0]), std::move((*groups)[1]), std::string(Trim((*groups)[2]))});
  }
  return lines;
}

// No value means there is no block, while a block without usable lines gives an empty vector.
// ConvertDatas passes this difference on.
std::optional<std::vector<SerializeTypeDataFactoy::Line>> SerializeTypeDataFactoy::GetAllLines(const std::string& path) {
  auto block = LuaBehaviour::FiledLoader(path);
  if (!block) return std::nullopt;
  return ParseLines(*block);
}

std::optional<FieldRecords> SerializeTypeDataFactoy::ConvertDatas(const std::string& path, const ObjectList& refrences) {
  auto lines = GetAllLines(path);
  if (!lines) return std::nullopt;
  FieldRecords records;
  // New returns null for an unsupported type, and dropping just that record keeps the module's
  // other fields working.
  for (const Line& l : *lines)
    if (auto record = New(l.type, l.name, l.defaultValue, refrences)) records.push_back(std::move(record));
  return records;
}

// The name comes back unchanged; having a value is the answer. Component types must be registered
// before a module's first PushData, because the records built from this check stay cached until
// ClearFileds.
std::optional<std::string> SerializeTypeDataFactoy::ConvertToType(const std::string& typeName) {
  if (IsEngineObjectClass(typeName) || Engine::ComponentRegistry::Find(typeName)) return typeName;
  return std::nullopt;
}

// Elements are addressed by key, so these shared records need no name. The "object" one has an
// empty object list and resolves every index to none, which is why New builds its own element for
// object arrays.
std::shared_ptr<const SerializeTypeData> SerializeTypeDataFactoy::GetInstantate(const std::string& tag) {
  static const std::unordered_map<std::string, std::shared_ptr<const SerializeTypeData>> baseInstance = {
      {"bool", std::make_shared<SerializeTypeData_bool>("", "")},
      {"int", std::make_shared<SerializeTypeData_Int64>("", "")},
      {"string", std::make_shared<SerializeTypeData_String>("", "")},
      {"float", std::make_shared<SerializeTypeData_double>("", "")},
      {"lua", std::make_shared<SerializeTypeData_lua>("", "")},
      {"object", std::make_shared<SerializeTypeData_object>("", "")},
  };
  auto it = baseInstance.find(tag);
  return it == baseInstance.end() ? nullptr : it->second;
}

std::shared_ptr<const SerializeTypeData> SerializeTypeDataFactoy::New(const std::string& _type, const std::string& name,
                                                                      const std::string& DefaultValue,
                                                                      const ObjectList& refrences) {
  std::string element;
  const uint8_t code = FieldBlob::CodeOfType(_type, &element);
  // The remainder drops the array flag, so a class is checked the same way for a single reference
  // and for an array. This has to precede the switch, whose object cases accept any class name.
  const bool isClass = code % FieldBlob::kArray == FieldBlob::kObject;
  if (isClass && !ConvertToType(element)) {
    Engine::EngineLog::LogError("不支持的数据类型：" + _type);
    return nullptr;
  }
  switch (code) {
    case FieldBlob::kInt64: return std::make_shared<SerializeTypeData_Int64>(name, DefaultValue);
    case FieldBlob::kString: return std::make_shared<SerializeTypeData_String>(name, DefaultValue);
    case FieldBlob::kLua: return std::make_shared<SerializeTypeData_lua>(name, DefaultValue);
    case FieldBlob::kBool: return std::make_shared<SerializeTypeData_bool>(name, DefaultValue);
    case FieldBlob::kDouble: return std::make_shared<SerializeTypeData_double>(name, DefaultValue);
    case FieldBlob::kObject: return std::make_shared<SerializeTypeData_object>(name, DefaultValue, refrences);
    // The widths 1, 8, 8 and 2 used in these cases must equal the steps by which SetSignData moves
    // point for the same types. Texts take SerializeTypeDataArray2 because their length varies.
    case FieldBlob::kArray | FieldBlob::kBool: return std::make_shared<SerializeTypeDataArray1>(name, DefaultValue, 1, GetInstantate("bool"));
    case FieldBlob::kArray | FieldBlob::kInt64: return std::make_shared<SerializeTypeDataArray1>(name, DefaultValue, 8, GetInstantate("int"));
    case FieldBlob::kArray | FieldBlob::kDouble: return std::make_shared<SerializeTypeDataArray1>(name, DefaultValue, 8, GetInstantate("float"));
    case FieldBlob::kArray | FieldBlob::kString: return std::make_shared<SerializeTypeDataArray2>(name, DefaultValue, GetInstantate("string"));
    case FieldBlob::kArray | FieldBlob::kLua: return std::make_shared<SerializeTypeDataArray2>(name, DefaultValue, GetInstantate("lua"));
    default:  // an array of object references
      return std::make_shared<SerializeTypeDataArray1>(name, DefaultValue, 2,
                                                       std::make_shared<SerializeTypeData_object>("", "", refrences));
  }
}

void SerializeTypeDataFactoy::SetData(const std::string& name, const Lua::Table& table, std::span<const uint8_t> bytes,
                                      const ObjectList& refrences) {
  DecodeBuffer shared;
  ByteDataHelper& buf = *shared;
  buf.SetBytes(bytes);
  // A code without the array flag is a single value directly after the code byte. With the flag, a
  // 16-bit count sits at byte 1 and the items begin at byte 3. The blob must hold at least its
  // code; PushData filters out empty ones.
  if (buf.GetByte(0) <= FieldBlob::kArray) {
    int point = 1;
    SetSignData(Lua::Value(name), table, buf, refrences, point);
    return;
  }
  const int count = buf.ToInt16Value(1);
  Lua::Table t = Lua::Table::Create(table.L());
  // The new table is attached before it is filled, so when a lua item raises, table[name] keeps
  // the items decoded so far.
  table.Set(name, t);
  int point = 3;
  // SetSignData moves point along: two int items are read at 3 and 11 and leave it at 19.
  for (int k = 1; k <= count; ++k) SetSignData(Lua::Value(k), t, buf, refrences, point);
}

void SerializeTypeDataFactoy::SetSignData(const Lua::Value& key, const Lua::Table& table, const ByteDataHelper& bytes,
                                          const ObjectList& refrences, int& point) {
  // The type comes from byte 0 for every item, so an array holds one type throughout. Masking the
  // flag lets single values and array items share these cases.
  switch (bytes.GetByte(0) & ~FieldBlob::kArray) {
    case FieldBlob::kInt64:
      table.Set(key, bytes.ToInt64Value(point));
      point += 8;
      break;
    case FieldBlob::kString:
      table.Set(key, bytes.ToStringValue(point));
      // The length prefix is read again at the old point, so this must follow the read of the
      // value. For "abc" at 1 the prefix is 3 and point becomes 1 + 3 + 2 = 6.
      point += bytes.ToInt16Value(point) + 2;
      break;
    case FieldBlob::kLua:
      // The evaluated code may start another decode. The next line reads bytes again, which works
      // because DecodeBuffer gives that inner decode a different buffer.
      table.Set(key, Evaluate(table, bytes.Bytes(), point));
      point += bytes.ToInt16Value(point) + 2;
      break;
    case FieldBlob::kBool:
      table.Set(key, bytes.ToBoolValue(point));
      point += 1;
      break;
    case FieldBlob::kDouble:
      table.Set(key, bytes.ToDoubleValue(point));
      point += 8;
      break;
    case FieldBlob::kObject:
      table.Set(key, ObjectAt(refrences, bytes.ToInt16Value(point)));
      point += 2;
      break;
    // An unknown code stores nothing and leaves point where it is.
    default: break;
  }
}

// --- stored field data ---------------------------------------------------------------------------

void SerializeObjectList::PushData(const Lua::Table& table, const std::string& path) const {
  // The keys and pointers refer into datas and hold only while datas stays unchanged. emplace does
  // not overwrite, so the first of two equal names is kept, matching FindData.
  std::unordered_map<std::string_view, const std::vector<uint8_t>*> blobs;
  for (const SerializeObject& d : datas) {
    if (!blobs.emplace(d.name, &d.bytes).second)
      Engine::EngineLog::LogWarning("Field '" + d.name + "' is given twice in the data of " + path + "; the first is kept");
  }
  auto cached = Fileds.find(path);
  // A module without a block is cached too, as an empty optional, so its source is not loaded
  // again on each fill. The iterator survives insertions made by nested fills because std::map
  // keeps its nodes in place.
  if (cached == Fileds.end()) cached = Fileds.emplace(path, SerializeTypeDataFactoy::ConvertDatas(path, refrences)).first;
  if (!cached->second) return;
  for (const auto& record : *cached->second) {
    auto blob = blobs.find(record->name);
    // A declared field without stored bytes is left untouched; its declared default is not
    // assigned here.
    if (blob == blobs.end() || blob->second->empty()) continue;
    // The cached records may have been built with another component's object list, so this
    // component's own refrences are passed for the decoding.
    SerializeTypeDataFactoy::SetData(record->name, table, *blob->second, refrences);
  }
}

// The argument is compared with field names, not with a module path. The pointer goes into datas
// and is valid until datas changes.
const SerializeObject* SerializeObjectList::FindData(const std::string& path) const {
  for (const SerializeObject& d : datas)
    if (d.name == path) return &d;
  return nullptr;
}

// Existing names are not checked. A second entry of the same name would be passed over by FindData
// and PushData, so change an existing value through its entry instead.
SerializeObject& SerializeObjectList::AddData(const std::string& path, std::vector<uint8_t> bytes) {
  return datas.emplace_back(SerializeObject{path, std::move(bytes)});
}

}  // namespace LuaBehaviour
