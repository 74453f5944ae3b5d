/*
 * Checks how Lua field declarations become values in a Lua table. Text in a level-three long
 * comment is cut into type, name and default triples, each supported type word yields a record,
 * and byte blobs are then decoded into Lua values. A blob starts with a type code, and arrays use
 * the item's code plus 128. Decoding runs by two routes: the factory's SetData picks the decoder
 * from the blob's own code, while a record compares that code with its own and falls back to its
 * default. PushData joins the parts by matching stored blobs to a module's declared fields, using
 * parsed records that are cached until ClearFileds.
 */
#include "luaenv/LuaFieldDeclarations.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/test/AppFixture.h"
#include "core/ByteDataHelper.h"
#include "core/FieldBlob.h"
#include "luaenv/LuaModule.h"
#include "luaenv/SceneLuaBehaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/lua/EngineLua.h"

namespace LuaBehaviour {
namespace {

using Halvorn::AppTest::WriteLua;
using Bytes = std::vector<uint8_t>;
using Line = SerializeTypeDataFactoy::Line;

// The first argument is taken by value, so the append works on a copy and calls can be nested to
// build a blob from header and items.
Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// Gives only the eight payload bytes. A full int blob still needs its code in front, as in
// Cat({1}, Int(9)).
Bytes Int(int64_t v) {
  Bytes b;
  FieldBlob::AppendInt64(b, v);
  return b;
}
Bytes Double(double v) {
  Bytes b;
  FieldBlob::AppendDouble(b, v);
  return b;
}

// --- the declaration grammar (no Lua needed) ---

TEST(DeclarationLines, EachLineGivesItsTriple) {
  // Each case pairs one source line with all the triples it should give; an empty list means the
  // line declares nothing.
  struct Case {
    const char* line;
    std::vector<Line> expected;
  };
  // The default runs from the first "=" to the first ";" and is trimmed, so "lua conf = { a = 1 }
  // ; trailing" gives "{ a = 1 }". A "--" does not end it, and whatever follows the ";" is dropped
  // even if it looks like another declaration.
  const Case cases[] = {
      {"int count = 3;", {{"int", "count", "3"}}},
      {"string title", {{"string", "title", ""}}},
      {"  bool[] flags;  ", {{"bool[]", "flags", ""}}},
      {"float speed = 1.5 -- fast", {{"float", "speed", "1.5 -- fast"}}},
      {"lua conf = { a = 1 } ; trailing", {{"lua", "conf", "{ a = 1 }"}}},
      {"Engine.GameObject target", {{"Engine.GameObject", "target", ""}}},
      {"-- note", {}},                     // one word: no match
      {"-- see below", {{"see", "below", ""}}},  // two words read as a declaration
      {"数量 count", {{"数量", "count", ""}}},     // word characters of any script
      {"int 2bad", {}},                    // a name cannot start with a digit
      {"int a =   ", {{"int", "a", ""}}},      // nothing after "=": no default
      {"x-y z", {{"y", "z", ""}}},             // a type word starts after what is not one
      {"a.b[] c=d;e f", {{"a.b[]", "c", "d"}}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SerializeTypeDataFactoy::ParseLines(c.line), c.expected) << c.line;
}

// Long words inside the declaration comment: the lines still give what they say (the pattern
// cannot retry every suffix of the word, which took minutes for such lines).
TEST(DeclarationLines, LongLinesParseWhole) {
  const std::string word(64000, 'w');
  EXPECT_EQ(SerializeTypeDataFactoy::ParseLines(word), std::vector<Line>{});
  // A trailing dot changes nothing: there is still no second word to serve as the name.
  EXPECT_EQ(SerializeTypeDataFactoy::ParseLines(word + "."), std::vector<Line>{});
  EXPECT_EQ(SerializeTypeDataFactoy::ParseLines("int " + word), (std::vector<Line>{{"int", word, ""}}));
  EXPECT_EQ(SerializeTypeDataFactoy::ParseLines(word + " n = 1"), (std::vector<Line>{{word, "n", "1"}}));
  // The first long run is followed by "-" instead of a space, so it cannot be a type; matching has
  // to start again after that dash.
  EXPECT_EQ(SerializeTypeDataFactoy::ParseLines("-" + word + "-" + word + " x"), (std::vector<Line>{{word, "x", ""}}));
}

TEST(DeclarationLines, ABlockIsCutAtEveryLineBreak) {
  // "\r\n", a lone "\r" and a lone "\n" each end a line. Blank lines and lines of spaces add no
  // entry, so three triples remain in source order.
  EXPECT_EQ(SerializeTypeDataFactoy::ParseLines("\r\nint a\r\n\r\n  \n\tstring b = x;\rbool c\n"),
            (std::vector<Line>{{"int", "a", ""}, {"string", "b", "x"}, {"bool", "c", ""}}));
}

TEST(DeclarationBlock, FirstLevelThreeLongCommentOnly) {
  // The block may follow other code, and its text comes back without the delimiters but with its
  // inner line breaks. The later block holding "int b" is left out.
  EXPECT_EQ(FindDeclarationBlock("local x = 1\n--[===[\nint a;\n]===]\n--[===[ int b ]===]"), "\nint a;\n");
  // Two equals signs are a different comment level, so this counts as having no block at all.
  EXPECT_FALSE(FindDeclarationBlock("--[==[ int a ]==]\nreturn 1"));
  EXPECT_FALSE(FindDeclarationBlock("--[===[ never closed"));
  // An empty block gives an empty string, which is a different result from the missing block
  // above.
  EXPECT_EQ(FindDeclarationBlock("--[===[]===]"), "");
}

// --- records, sources and Lua values ---

class FieldDeclarations : public Halvorn::AppTest::AppFixture {
 protected:
  // The base fixture goes first because the Lua state is taken from LuaModule afterwards. Parsed
  // records are held statically and outlive a test, so they are cleared here to keep one test's
  // module sources from reaching the next.
  void SetUp() override {
    AppFixture::SetUp();
    Lua::RegisterEngineLua();
    SerializeObjectList::ClearFileds();
    env = Halvorn::LuaModule::Instance()._luaEnv;
    table = env->NewTable();
  }

  // table[name] after decoding `blob` into it.
  Lua::Value Decode(const Bytes& blob, const ObjectList& refs = {}) {
    // A new table for each call means a nil result shows that nothing was stored, not that an
    // older value was overwritten.
    Lua::Table t = env->NewTable();
    SerializeTypeDataFactoy::SetData("v", t, blob, refs);
    return t.RawGet<Lua::Value>("v");
  }

  // Declared before the table so that it is destroyed after it; the table's handle must not
  // outlive the state it belongs to.
  std::shared_ptr<Lua::State> env;
  Lua::Table table;
};

// An array's code is its item's code plus 128: int is 1 and int[] is 129, object is 6 and
// Engine.Transform[] is 134. Extra brackets change nothing, so int[][] gives the same record as
// int[].
TEST_F(FieldDeclarations, RecordsCarryTheirCodesDefaultsAndWidths) {
  ObjectList refs;
  struct Case {
    const char* type;
    const char* declaredDefault;
    uint8_t code;
    std::string defaultValue;
    // Fixed widths are 1 byte for bool, 8 for int and float, and 2 for an object's index. Strings
    // vary in length, so string[] is an Array2 record and reports 0 here.
    int width;  // Array1 item width, 0 otherwise
  };
  const Case cases[] = {
      {"int", "3", 1, "3", 0},         {"int", "", 1, "0", 0},
      {"string", "", 2, "\"\"", 0},    {"lua", "", 3, "nil", 0},
      {"bool", "true", 4, "true", 0},  {"bool", "", 4, "false", 0},
      {"float", "", 5, "0.0", 0},      {"Engine.GameObject", "", 6, "nil", 0},
      {"bool[]", "", 132, "{}", 1},    {"int[]", "", 129, "{}", 8},
      {"float[]", "", 133, "{}", 8},   {"Engine.Transform[]", "", 134, "{}", 2},
      {"string[]", "", 130, "{}", 0},  {"lua[]", "{1}", 131, "{1}", 0},
      {"int[][]", "", 129, "{}", 8},
  };
  for (const auto& c : cases) {
    auto r = SerializeTypeDataFactoy::New(c.type, "f", c.declaredDefault, refs);
    ASSERT_TRUE(r) << c.type;
    EXPECT_EQ(r->BType(), c.code) << c.type;
    EXPECT_EQ(r->defulatValue, c.defaultValue) << c.type;
    auto* a1 = dynamic_cast<const SerializeTypeDataArray1*>(r.get());
    EXPECT_EQ(a1 ? a1->bLen : 0, c.width) << c.type;
    if (c.code == 130) {
      EXPECT_TRUE(dynamic_cast<const SerializeTypeDataArray2*>(r.get()));
    }
  }
  // Keyword arrays share the prototypes.
  auto flags = std::dynamic_pointer_cast<const SerializeTypeDataArray1>(SerializeTypeDataFactoy::New("bool[]", "f", "", refs));
  // Compares pointers: the array's item decoder is the very instance the factory hands out for
  // "bool", not a copy.
  EXPECT_EQ(flags->singleInstance, SerializeTypeDataFactoy::GetInstantate("bool"));
  EXPECT_FALSE(SerializeTypeDataFactoy::GetInstantate("double"));
}

TEST_F(FieldDeclarations, UnsupportedTypeWordsAreLoggedAndMakeNoRecord) {
  // Type words are case-sensitive, so "Int" fails although "int" is a type. An array suffix does
  // not hide an unknown item type, and the message names the full word, brackets included.
  for (const char* type : {"see", "Engine.Object", "Foo.Bar", "Int", "Foo.Bar[]"}) {
    EXPECT_FALSE(SerializeTypeDataFactoy::New(type, "x", "", {})) << type;
    EXPECT_EQ(log.Count(std::string("不支持的数据类型：") + type, Engine::LogType::Error), 1) << type;
  }
  EXPECT_TRUE(SerializeTypeDataFactoy::ConvertToType("Engine.Sprite"));
  EXPECT_FALSE(SerializeTypeDataFactoy::ConvertToType("Engine.Object"));  // the base itself
}

TEST_F(FieldDeclarations, ModulesWithAndWithoutABlock) {
  WriteLua("mods/full.lua", "--[===[\nint count = 3;\nstring title\n-- note\n-- see below\n]===]\nreturn function() end\n");
  WriteLua("mods/noblock.lua", "return function() end\n");
  WriteLua("mods/empty_block.lua", "--[===[\n-- nothing here\n]===]\nreturn 1\n");

  // The mixed-case module name finds the lower-case file. Of the four lines in the block, "--
  // note" does not match and "-- see below" is read as type "see", which is logged and dropped,
  // leaving two records.
  auto records = SerializeTypeDataFactoy::ConvertDatas("Mods/Full", {});
  ASSERT_TRUE(records);
  ASSERT_EQ(records->size(), 2u);
  EXPECT_EQ((*records)[0]->name, "count");
  EXPECT_EQ((*records)[0]->BType(), 1);
  EXPECT_EQ((*records)[0]->defulatValue, "3");
  EXPECT_EQ((*records)[1]->name, "title");
  EXPECT_EQ((*records)[1]->BType(), 2);
  EXPECT_EQ(log.Count("不支持的数据类型：see", Engine::LogType::Error), 1);

  // A module without a block gives no list, while a block without usable declarations gives an
  // empty one. Callers can tell the two apart.
  EXPECT_FALSE(SerializeTypeDataFactoy::GetAllLines("Mods/NoBlock"));
  EXPECT_FALSE(SerializeTypeDataFactoy::ConvertDatas("Mods/NoBlock", {}));
  auto none = SerializeTypeDataFactoy::ConvertDatas("Mods/Empty_Block", {});
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  EXPECT_FALSE(LuaBehaviour::FiledLoader("Mods/Missing"));
}

TEST_F(FieldDeclarations, BlobsDecodeToLuaValues) {
  // Code 2, then a two-byte length with the low byte first, then the text. The length counts UTF-8
  // bytes, so these two characters need 6.
  const Bytes cn = {2, 6, 0, 0xE4, 0xB8, 0xAD, 0xE6, 0x96, 0x87};
  EXPECT_EQ(Decode({1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), Lua::Value(int64_t(-1)));
  EXPECT_EQ(Decode({2, 0, 0}), Lua::Value(""));
  EXPECT_EQ(Decode({2, 3, 0, 'a', 'b', 'c'}), Lua::Value("abc"));
  EXPECT_EQ(Decode(cn), Lua::Value("中文"));
  EXPECT_EQ(Decode({4, 0}), Lua::Value(false));
  // A bool byte need not be exactly 1: 7 also reads as true.
  EXPECT_EQ(Decode({4, 7}), Lua::Value(true));
  EXPECT_EQ(Decode(Cat({5}, Double(0.5))), Lua::Value(0.5));
  EXPECT_TRUE(Decode({6, 0, 0}).IsNil());
  EXPECT_TRUE(Decode({3, 0, 0}).IsNil());              // empty expression
  EXPECT_TRUE(Decode({3, 9, 0, '1', '2'}).IsNil());    // cut off
  EXPECT_TRUE(Decode({1, 5, 0}).GetType() == Lua::Value::Type::Integer);  // cut off: zero
  // The two bytes that are present are not used as a partial number; the result is 0 and not 5.
  EXPECT_EQ(Decode({1, 5, 0}), Lua::Value(int64_t(0)));
}

TEST_F(FieldDeclarations, CodesThatStoreNothingAndEmptyArrays) {
  table.Set("v", "before");
  // 0x80 carries the array bit with item code 0, and 0x07 is one past the last scalar code. Both
  // leave the existing value untouched instead of clearing it.
  SerializeTypeDataFactoy::SetData("v", table, Bytes{0x80}, {});
  SerializeTypeDataFactoy::SetData("v", table, Bytes{0x07, 0x00}, {});
  EXPECT_EQ(table.Get<std::string>("v"), "before");
  // Code 0x87 is an array of unknown item type 7. It still stores a table, but the count of 2 adds
  // no items.
  Lua::Value unknownArray = Decode({0x87, 2, 0});
  ASSERT_EQ(unknownArray.GetType(), Lua::Value::Type::Table);
  EXPECT_EQ(unknownArray.As<Lua::Table>().Length(), 0);
  Lua::Value empty = Decode({0x81, 0, 0});
  ASSERT_EQ(empty.GetType(), Lua::Value::Type::Table);
  EXPECT_EQ(empty.As<Lua::Table>().Length(), 0);
}

TEST_F(FieldDeclarations, ArraysAreKeyedFromOneAndShortOnesFillWithZeros) {
  Lua::Table floats = Decode(Cat(Cat({0x85, 2, 0}, Double(1.5)), Double(-2))).As<Lua::Table>();
  EXPECT_EQ(floats.Length(), 2);
  EXPECT_EQ(floats.Get<double>(1), 1.5);
  EXPECT_EQ(floats.Get<double>(2), -2.0);
  // The count says 3 but only one item follows, so the table still gets three entries and the last
  // two are 0.
  Lua::Table ints = Decode(Cat({0x81, 3, 0}, Int(42))).As<Lua::Table>();
  EXPECT_EQ(ints.Get<int64_t>(1), 42);
  EXPECT_EQ(ints.Get<int64_t>(2), 0);
  EXPECT_EQ(ints.Get<int64_t>(3), 0);
  // After the count, each string carries its own two-byte length: 1 and "a", then 2 and "bc".
  Lua::Table texts = Decode({0x82, 2, 0, 1, 0, 'a', 2, 0, 'b', 'c'}).As<Lua::Table>();
  EXPECT_EQ(texts.Get<std::string>(1), "a");
  EXPECT_EQ(texts.Get<std::string>(2), "bc");
}

TEST_F(FieldDeclarations, ObjectValuesResolveInTheReferenceList) {
  auto a = Engine::GameObject::Create("a");
  auto b = Engine::GameObject::Create("b");
  // Indexes in a blob count from one and 0 means no object, so index 1 gives the first entry here
  // and index 3 is past the end.
  const ObjectList refs = {Engine::Ref<Engine::Object>(a.Get()), Engine::Ref<Engine::Object>(b.Get())};
  EXPECT_EQ(Decode({6, 1, 0}, refs).As<Engine::GameObject*>(), a.Get());
  EXPECT_TRUE(Decode({6, 3, 0}, refs).IsNil());  // beyond the list
  // The items are indexes 0 and 2. The first leaves key 1 nil, yet the second keeps its place at
  // key 2.
  Lua::Table arr = Decode({0x86, 2, 0, 0, 0, 2, 0}, refs).As<Lua::Table>();
  EXPECT_TRUE(arr.RawGet<Lua::Value>(1).IsNil());
  EXPECT_EQ(arr.RawGet<Lua::Value>(2).As<Engine::GameObject*>(), b.Get());
}

TEST_F(FieldDeclarations, ExpressionsEvaluateAfreshEachTime) {
  const Bytes blob = {3, 5, 0, '{', '1', ',', '2', '}'};
  Lua::Table first = Decode(blob).As<Lua::Table>();
  Lua::Table second = Decode(blob).As<Lua::Table>();
  EXPECT_EQ(first.Get<int>(2), 2);
  // The two tables must be distinct objects. If a result were shared, a script changing its own
  // field would change the other holder's too.
  EXPECT_FALSE(first == second);
  // Globals are visible: the chunk runs in the global environment.
  env->DoString("SPEED = 7");
  EXPECT_EQ(Decode({3, 9, 0, 'S', 'P', 'E', 'E', 'D', ' ', '*', ' ', '2'}), Lua::Value(int64_t(14)));
}

TEST_F(FieldDeclarations, AFailingExpressionReachesTheCaller) {
  const std::string expr = "error('bad value')";
  // The length is written as one low byte and a zero high byte, so the expression must stay under
  // 256 bytes.
  Bytes blob = {3, static_cast<uint8_t>(expr.size()), 0};
  blob.insert(blob.end(), expr.begin(), expr.end());
  try {
    Decode(blob);
    FAIL() << "no error";
  } catch (const Lua::Error& e) {
    EXPECT_NE(std::string(e.what()).find("bad value"), std::string::npos);
  }
}

TEST_F(FieldDeclarations, ALongerBlobsLeftoversAreNeverRead) {
  // Twelve items of eight bytes, all 0x11, leave plenty of nonzero data behind if any buffer is
  // reused between calls.
  Decode(Cat({0x81, 12, 0}, Bytes(96, 0x11)));
  EXPECT_EQ(Decode(Cat({1}, Int(9))), Lua::Value(int64_t(9)));
  // An array whose count exceeds what this blob holds reads zeros, not the old bytes.
  Lua::Table t = Decode(Cat({0x81, 2, 0}, Int(3))).As<Lua::Table>();
  EXPECT_EQ(t.Get<int64_t>(2), 0);
}

TEST_F(FieldDeclarations, RecordDrivenDecodingKeysArraysFromZeroAndChecksTheCode) {
  ObjectList refs;
  auto ints = SerializeTypeDataFactoy::New("int[]", "xs", "", refs);
  // A record's own SetData keys items from 0, so 4 and 5 land at keys 0 and 1. The factory's
  // SetData keys the same kind of blob from 1.
  ints->SetData(Lua::Value("xs"), table, Cat(Cat({0x81, 2, 0}, Int(4)), Int(5)), 0);
  Lua::Table xs = table.Get<Lua::Table>("xs");
  EXPECT_EQ(xs.RawGet<int64_t>(0), 4);
  EXPECT_EQ(xs.RawGet<int64_t>(1), 5);

  auto names = SerializeTypeDataFactoy::New("string[]", "ns", "", refs);
  names->SetData(Lua::Value("ns"), table, Bytes{0x82, 2, 0, 1, 0, 'p', 0, 0}, 0);
  EXPECT_EQ(table.Get<Lua::Table>("ns").RawGet<std::string>(0), "p");
  EXPECT_EQ(table.Get<Lua::Table>("ns").RawGet<std::string>(1), "");

  // Another code: the message, then the default.
  auto flags = SerializeTypeDataFactoy::New("bool[]", "flags", "{true}", refs);
  // The blob says 129 (int[]) and the record is 132 (bool[]); the message gives them in that
  // order. The default "{true}" is Lua source, so its item sits at key 1, not 0.
  flags->SetData(Lua::Value("flags"), table, Bytes{0x81, 0, 0}, 0);
  EXPECT_EQ(log.Count("序列化数据与当前数据类型不一致:129   132", Engine::LogType::Log), 1);
  EXPECT_TRUE(table.Get<Lua::Table>("flags").Get<bool>(1));
  // A blob too short: the default without a message.
  flags->SetData(Lua::Value("flags"), table, Bytes{0x84}, 0);
  EXPECT_EQ(table.Get<Lua::Table>("flags").Length(), 1);
}

TEST_F(FieldDeclarations, DefaultsAreLuaSourceEvaluatedInTheTable) {
  table.Set("count", 2);
  auto r = SerializeTypeDataFactoy::New("int", "next", "count + 1", {});
  // The qualified call bypasses the int override. The default runs with the table's fields in
  // scope, so "count + 1" sees count as 2 and stores 3.
  r->SerializeTypeData::SetData(Lua::Value("next"), table, {}, 0);  // the base assigns the default
  EXPECT_EQ(table.Get<int>("next"), 3);
  // Undeclared string and lua defaults assign the empty text and nil.
  SerializeTypeDataFactoy::New("string", "title", "", {})->SerializeTypeData::SetData(Lua::Value(), table, {}, 0);
  EXPECT_EQ(table.Get<std::string>("title"), "");
  EXPECT_THROW(r->SetLuaData(table, "= ="), Lua::Error);
}

TEST_F(FieldDeclarations, ScalarRecordsReadAndWriteTheirValues) {
  SerializeTypeData_Int64 i("i", "");
  // ToBytes writes the payload without the type code, which is why reading from a full blob starts
  // at offset 1.
  EXPECT_EQ(i.ToBytes(-2), Int(-2));
  EXPECT_EQ(i.GetValue(Cat({0}, Int(-2)), 1), -2);
  // Offset 1 leaves only seven of the eight bytes, so the read gives 0.
  EXPECT_EQ(i.GetValue(Int(-2), 1), 0);  // not wholly within
  SerializeTypeData_String s("s", "");
  EXPECT_EQ(s.ToBytes("ab"), (Bytes{2, 0, 'a', 'b'}));
  EXPECT_EQ(s.GetValue(Bytes{9, 2, 0, 'a', 'b'}, 1), "ab");
  // The length prefix has two bytes and can hold at most 65535. One byte more throws, because a
  // wrapped length would corrupt the data.
  EXPECT_THROW(s.ToBytes(std::string(65536, 'a')), std::length_error);
  EXPECT_THROW(SerializeTypeData_lua("l", "").ToBytes(std::string(65536, '1')), std::length_error);
  SerializeTypeData_bool b("b", "");
  EXPECT_EQ(b.ToBytes(true), (Bytes{1}));
  SerializeTypeData_double d("d", "");
  EXPECT_EQ(d.GetValue(Double(2.5), 0), 2.5);
  auto go = Engine::GameObject::Create("o");
  SerializeTypeData_object o("o", "", {Engine::Ref<Engine::Object>(go.Get())});
  EXPECT_EQ(o.GetObjectAtIndex(1), go.Get());
  EXPECT_EQ(o.GetObjectAtIndex(0), nullptr);
  EXPECT_EQ(o.GetObjectAtIndex(2), nullptr);
  EXPECT_EQ(o.ToBytes(go.Get()), (Bytes{1}));
  EXPECT_EQ(o.ToBytes(nullptr), (Bytes{0}));
}

TEST_F(FieldDeclarations, PushDataFillsDeclaredFieldsOnly) {
  WriteLua("mods/door.lua", "--[===[\nint count = 3;\nstring title\nbool open\nlua conf\n]===]\nreturn function() end\n");
  SerializeObjectList data;
  data.AddData("count", Cat({1}, Int(8)));
  data.AddData("title", {2, 2, 0, 'h', 'i'});
  data.AddData("open", {});              // empty blob: skipped
  data.AddData("stray", Cat({1}, Int(1)));  // not declared: ignored
  data.AddData("count", Cat({1}, Int(99)));  // given twice: the first is kept
  data.PushData(table, "Mods/Door");
  EXPECT_EQ(table.Get<int>("count"), 8);
  EXPECT_EQ(table.Get<std::string>("title"), "hi");
  // Stays nil even though a bool's default is false: PushData does not fill in defaults for fields
  // whose blob is empty.
  EXPECT_TRUE(table.Get<Lua::Value>("open").IsNil());
  EXPECT_TRUE(table.Get<Lua::Value>("conf").IsNil());
  EXPECT_TRUE(table.Get<Lua::Value>("stray").IsNil());
  EXPECT_EQ(log.Count("Field 'count' is given twice", Engine::LogType::Warning), 1);
  EXPECT_EQ(data.FindData("title")->bytes, (Bytes{2, 2, 0, 'h', 'i'}));
  EXPECT_EQ(data.FindData("nope"), nullptr);
}

TEST_F(FieldDeclarations, ASourceIsParsedOncePerModuleUntilClearFileds) {
  WriteLua("mods/cached.lua", "--[===[\nint a\n]===]\nreturn 1\n");
  SerializeObjectList data;
  data.AddData("a", Cat({1}, Int(1)));
  // "b" has stored data from the start, so whether it reaches a table depends only on which
  // declarations are in force.
  data.AddData("b", Cat({1}, Int(2)));
  data.PushData(table, "Mods/Cached");
  WriteLua("mods/cached.lua", "--[===[\nint a\nint b\n]===]\nreturn 1\n");
  Lua::Table second = env->NewTable();
  data.PushData(second, "Mods/Cached");
  EXPECT_TRUE(second.Get<Lua::Value>("b").IsNil());  // the cached records
  SerializeObjectList::ClearFileds();
  data.PushData(second, "Mods/Cached");
  EXPECT_EQ(second.Get<int>("b"), 2);
}

}  // namespace
}  // namespace LuaBehaviour
