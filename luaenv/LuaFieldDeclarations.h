#pragma once
// Field declarations of the Lua modules behind scene-configured Lua components
// (LuaBehaviour::LuaBehaviour), their typed field records, and the field data a template stores
// on such a component. Classes here: SerializeTypeData and its records, SerializeTypeDataFactoy
// (the declaration parser, with PCRE2 in UTF mode with Unicode properties, and the blob decoder),
// SerializeObject, SerializeObjectList.
//
// A module declares its fields in a Lua long comment of level 3, one per line:
//   --[===[
//     int count = 3;
//     string title
//     Engine.GameObject[] targets;
//   ]===]
// A line is matched by FullPattern anywhere in it: a type word, white space, an identifier, and
// optionally "=" and a default (the Lua source of the value, up to ";" or the end of the line).
// Type words: int, string, lua, bool, float, an engine object class name, each optionally with
// "[]" for an array. The values themselves are field blobs (app/FieldBlob.h), decoded into the
// component's Lua table before the module's set-up function runs.
//
// The field-data parser writes to the engine's own log. Main thread only; the caches are
// unlocked statics.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/lua/Table.h"
#include "platform/lua/Value.h"

namespace LuaBehaviour {

class ByteDataHelper;

// The engine objects that object values of a component's blobs point to, counted from 1.
using ObjectList = std::vector<Engine::Ref<Engine::Object>>;

// One field record: a declared field's name, its default as Lua source, and its blob code.
class SerializeTypeData {
 public:
  SerializeTypeData(std::string name, std::string defaultValue, uint8_t code)
      : name(std::move(name)), defulatValue(std::move(defaultValue)), bType(code) {}
  virtual ~SerializeTypeData() = default;

  std::string name;
  std::string defulatValue;  // Lua source of the default
  uint8_t bType;
  uint8_t BType() const { return bType; }

  // Stores into table[key] what the record decodes from `bytes` at `point`; this base assigns
  // the default (key, bytes and point unused). Keys are texts or integers.
  virtual void SetData(const Lua::Value& key, const Lua::Table& table, std::span<const uint8_t> bytes, int point) const;
  // Runs "<name> = <value>" as the chunk "chunk" with `table` as its environment, so table[name]
  // receives the value of the Lua expression `value` (names in it are looked up in `table`).
  // Lua::Error when the chunk does not compile or raises.
  void SetLuaData(const Lua::Table& table, const std::string& value) const;
};

class SerializeTypeData_Int64 : public SerializeTypeData {
 public:
  SerializeTypeData_Int64(std::string name, std::string defaultValue);
  int64_t GetValue(std::span<const uint8_t> bytes, int point) const;
  std::vector<uint8_t> ToBytes(int64_t value) const;
  void SetData(const Lua::Value& key, const Lua::Table& table, std::span<const uint8_t> bytes, int point) const override;
};

class SerializeTypeData_String : public SerializeTypeData {
 public:
  SerializeTypeData_String(std::string name, std::string defaultValue);
  std::string GetValue(std::span<const uint8_t> bytes, int point) const;
  // std::length_error for more than 65535 bytes of UTF-8.
  std::vector<uint8_t> ToBytes(std::string_view value) const;
  void SetData(const Lua::Value& key, const Lua::Table& table, std::span<const uint8_t> bytes, int point) const override;
};

// A Lua expression: its text is stored, its value is what the text evaluates to.
class SerializeTypeData_lua : public SerializeTypeData {
 public:
  SerializeTypeData_lua(std::string name, std::string defaultValue);
  std::string GetValue(std::span<const uint8_t> bytes, int point) const;
  std::vector<uint8_t> ToBytes(std::string_view value) const;  // std::length_error past 65535 bytes
  void SetData(const Lua::Value& key, const Lua::Table& table, std::span<const uint8_t> bytes, int point) const override;
};

class SerializeTypeData_bool : public SerializeTypeData {
 public:
  SerializeTypeData_bool(std::string name, std::string defaultValue);
  bool GetValue(std::span<const uint8_t> bytes, int point) const;
  std::vector<uint8_t> ToBytes(bool value) const;
  void SetData(const Lua::Value& key, const Lua::Table& table, std::span<const uint8_t> bytes, int point) const override;
};

class SerializeTypeData_double : public SerializeTypeData {
 public:
  SerializeTypeData_double(std::string name, std::string defaultValue);
  double GetValue(std::span<const uint8_t> bytes, int point) const;
  std::vector<uint8_t> ToBytes(double value) const;
  void SetData(const Lua::Value& key, const Lua::Table& table, std::span<const uint8_t> bytes, int point) const override;
};

// A reference to an engine object: a 16-bit index into `allObject`, counted from 1.
class SerializeTypeData_object : public SerializeTypeData {
 public:
  SerializeTypeData_object(std::string name, std::string defaultValue, ObjectList allObject = {});
  ObjectList allObject;
  // None for 0, for an index beyond allObject and for a destroyed object.
  Engine::Object* GetObjectAtIndex(int index) const;
  Engine::Object* GetValue(std::span<const uint8_t> bytes, int point) const;
  // One presence byte: 1 when the object exists, else 0.
  std::vector<uint8_t> ToBytes(const Engine::Object* value) const;
  void SetData(const Lua::Value& key, const Lua::Table& table, std::span<const uint8_t> bytes, int point) const override;
};

// An array of fixed-width items (int, bool, float, object references).
class SerializeTypeDataArray1 : public SerializeTypeData {
 public:
  SerializeTypeDataArray1(std::string name, std::string defaultValue, uint16_t itemWidth,
                          std::shared_ptr<const SerializeTypeData> element);
  uint16_t bLen;
  std::shared_ptr<const SerializeTypeData> singleInstance;
  // A new table of the items, keyed from 0. A blob shorter than 2 bytes, or of another code
  // (logged), assigns the default instead.
  void SetData(const Lua::Value& key, const Lua::Table& table, std::span<const uint8_t> bytes, int point) const override;
};

// An array of counted items (string, lua).
class SerializeTypeDataArray2 : public SerializeTypeData {
 public:
  SerializeTypeDataArray2(std::string name, std::string defaultValue, std::shared_ptr<const SerializeTypeData> element);
  std::shared_ptr<const SerializeTypeData> singleInstance;
  void SetData(const Lua::Value& key, const Lua::Table& table, std::span<const uint8_t> bytes, int point) const override;
};

using FieldRecords = std::vector<std::shared_ptr<const SerializeTypeData>>;

class SerializeTypeDataFactoy {
 public:
  static constexpr std::string_view TypePattern = R"(([\w\.\[\]]+))";
  static constexpr std::string_view NamePattern = R"(([a-zA-Z_][a-zA-Z0-9_]*))";
  static constexpr std::string_view DefaultValuePattern = R"((?:=\s*([^;]+))?)";
  static const std::string FullPattern;  // type, \s+, name, \s*, default, \s*;? (possessive)

  // One declaration line: type word, field name, default text (trimmed; empty when none).
  struct Line {
    std::string type;
    std::string name;
    std::string defaultValue;
    friend bool operator==(const Line&, const Line&) = default;
  };

  // The declaration lines of a block: cut at line feeds and carriage returns, each piece trimmed,
  // empty ones and those FullPattern does not match skipped.
  static std::vector<Line> ParseLines(std::string_view block);
  // The lines of the module's declaration block; none when the module has no block.
  static std::optional<std::vector<Line>> GetAllLines(const std::string& path);
  // The records of the module's declarations in line order, unsupported types left out; none
  // when the module has no block.
  static std::optional<FieldRecords> ConvertDatas(const std::string& path, const ObjectList& refrences);
  // The record of one declaration; null (with the error "不支持的数据类型：" + type in the engine log)
  // for a type word that names no supported type.
  static std::shared_ptr<const SerializeTypeData> New(const std::string& _type, const std::string& name,
                                                      const std::string& DefaultValue, const ObjectList& refrences);
  // The engine object class a type word names: a class deriving from the engine's base object
  // (scene objects, their Transform, components registered by name, assets), not the base itself.
  static std::optional<std::string> ConvertToType(const std::string& typeName);
  // The shared element record for "bool", "int", "string", "float", "lua" or "object"; null for
  // any other tag.
  static std::shared_ptr<const SerializeTypeData> GetInstantate(const std::string& tag);

  // Decodes one field blob into table[name] (arrays become new tables keyed from 1); object
  // values resolve in `refrences`. Lua::Error when a lua expression fails.
  static void SetData(const std::string& name, const Lua::Table& table, std::span<const uint8_t> bytes,
                      const ObjectList& refrences);
  // Decodes the value at `point` of the blob loaded in `bytes` (its type from the blob's code)
  // into table[key] and moves `point` past it.
  static void SetSignData(const Lua::Value& key, const Lua::Table& table, const ByteDataHelper& bytes,
                          const ObjectList& refrences, int& point);
};

// The declaration block of a Lua source: what lies between the first "--[===[" and the first
// "]===]" after it; none without one.
std::optional<std::string> FindDeclarationBlock(std::string_view source);

// One stored field value: the field's name and its blob.
struct SerializeObject {
  std::string name;
  std::vector<uint8_t> bytes;
};

// The field data a template stores on a scene-configured Lua component.
class SerializeObjectList {
 public:
  std::vector<SerializeObject> datas;
  ObjectList refrences;  // counted from 1 by object values

  // Module path -> that module's records (none: the module has no block), shared by every
  // component; filled at a module's first PushData, until ClearFileds.
  static inline std::map<std::string, std::optional<FieldRecords>> Fileds;

  // Stores into `table` every field the module `path` declares and `datas` holds with a blob of
  // at least one byte. A name given twice in `datas` keeps its first blob (with a warning).
  // Lua::Error when a lua value fails; the fields after it stay unset.
  void PushData(const Lua::Table& table, const std::string& path) const;
  // The first entry named `path`, or null.
  const SerializeObject* FindData(const std::string& path) const;
  // Appends an entry; the reference is valid until datas next changes.
  SerializeObject& AddData(const std::string& path, std::vector<uint8_t> bytes);
  // Every module's block is read again at its next fill.
  static void ClearFileds() { Fileds.clear(); }
};

}  // namespace LuaBehaviour
