/*
 * Drives the Lua module pb (encode, decode, load and clear), mostly through Lua chunks that assert
 * on their own results. NewState prepares an interpreter with the module and the Lua helpers, and
 * RunLua turns a chunk's outcome into a string that is empty on success. PbTest adds the "main"
 * descriptor set to a new state for each test; tests that need a state with nothing loaded call
 * NewState themselves. PbInteropTest builds the same descriptors in a C++ pool, so that
 * libprotobuf's messages can be compared with what Lua reads and writes. Large groups of cases are
 * tables of Lua source fragments pasted into generated chunks.
 */
#include "platform/lua/pb/LuaPb.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/stubs/logging.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

namespace gpb = google::protobuf;

// Lua helpers every test can use: fixture(name) reads a generated descriptor set, check(a, b)
// asserts deep equality (integers and floats are told apart), fails(f, ...) returns the error.
const char* const kPrelude = R"lua(
  function fixture(name)
    local f = assert(io.open(FIXTURES .. "/" .. name .. ".pb", "rb"))
    local bytes = f:read("a")
    f:close()
    return bytes
  end
  local function same(a, b, path)
    if type(a) ~= type(b) then
      return false, path .. ": " .. tostring(a) .. " vs " .. tostring(b)
    end
    if type(a) == "number" then
      if math.type(a) ~= math.type(b) or a ~= b then
        return false, path .. ": " .. tostring(a) .. " vs " .. tostring(b)
      end
      return true
    end
    if type(a) ~= "table" then
      return a == b, path .. ": " .. tostring(a) .. " vs " .. tostring(b)
    end
    for k, v in pairs(a) do
      local ok, why = same(v, b[k], path .. "." .. tostring(k))
      if not ok then return false, why end
    end
    for k in pairs(b) do
      if a[k] == nil then return false, path .. "." .. tostring(k) .. ": only on the right" end
    end
    return true
  end
  function check(a, b)
    local ok, why = same(a, b, "value")
    if not ok then error(why, 2) end
  end
  function fails(f, ...)
    local ok, err = pcall(f, ...)
    assert(not ok, "call did not fail")
    return err
  end
)lua";

// Returns a state with no descriptors loaded. The caller owns it and must pass it to lua_close.
lua_State* NewState() {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  // Calls luaopen_pb and, through the last argument, also stores the module in the global pb. It
  // leaves a copy on the stack, hence the pop.
  luaL_requiref(L, "pb", luaopen_pb, 1);
  lua_pop(L, 1);
  // fixture() reads this global when it is called and not when the prelude is loaded, so it has to
  // be set before the first chunk that uses a fixture.
  lua_pushstring(L, HALVORN_PB_FIXTURES);
  lua_setglobal(L, "FIXTURES");
  if (luaL_dostring(L, kPrelude) != LUA_OK) {
    // A non-fatal failure, because googletest's fatal assertions can be used only in functions
    // that return void.
    ADD_FAILURE() << lua_tostring(L, -1);
  }
  return L;
}

// Runs a chunk; returns "" on success, else the error with a traceback.
std::string RunLua(lua_State* L, const std::string& code) {
  // Empties the stack so that the message handler pushed next sits at index 1, the position given
  // to lua_pcall as its last argument.
  lua_settop(L, 0);
  lua_pushcfunction(L, [](lua_State* S) {
    // luaL_tolstring turns any error object into text, so an error that isn't a string is reported
    // too. Level 1 leaves the handler itself out of the traceback.
    luaL_traceback(S, S, luaL_tolstring(S, 1, nullptr), 1);
    return 1;
  });
  // lua_pcall is asked for one result, so a successful chunk leaves its value, or nil, on top of
  // the stack for RunForString. A syntax error comes from luaL_loadstring, before the handler is
  // in play, and so has no traceback.
  if (luaL_loadstring(L, code.c_str()) != LUA_OK || lua_pcall(L, 0, 1, 1) != LUA_OK) {
    // Copied into a std::string before the stack is cleared, since Lua may free the text once
    // nothing refers to it.
    std::string error = lua_tostring(L, -1);
    lua_settop(L, 0);
    return error;
  }
  return "";
}

// Runs a chunk that returns a string and returns that string.
std::string RunForString(lua_State* L, const std::string& code) {
  std::string error = RunLua(L, code);
  EXPECT_EQ(error, "");
  size_t length = 0;
  // Reads the value that RunLua left on the stack. The length is taken from Lua because encoded
  // messages may contain zero bytes, and the pointer is null if the value is neither a string nor
  // a number.
  const char* text = lua_tolstring(L, -1, &length);
  EXPECT_NE(text, nullptr) << "chunk returned no string";
  std::string out = text != nullptr ? std::string(text, length) : std::string();
  lua_settop(L, 0);
  return out;
}

// Hands binary data to a chunk through a global, which avoids having to escape it inside Lua
// source.
void SetBytes(lua_State* L, const char* name, const std::string& bytes) {
  lua_pushlstring(L, bytes.data(), bytes.size());
  lua_setglobal(L, name);
}

// Reads the same files as the Lua helper fixture(), for tests that need the descriptors in C++.
// Binary mode keeps the bytes unchanged; a file that can't be opened gives an empty string.
std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(HALVORN_PB_FIXTURES) + "/" + name + ".pb", std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Gives each test its own state with the "main" set loaded, so a test may clear or replace types
// without affecting the next.
class PbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    L = NewState();
    // A fatal failure in SetUp makes googletest skip the test body, while TearDown still runs and
    // closes the state.
    ASSERT_EQ(RunLua(L, "assert(pb.load(fixture('main')))"), "");
  }
  void TearDown() override { lua_close(L); }

  lua_State* L = nullptr;
};

// ---- field mapping --------------------------------------------------------------------------

struct RoundTrip {
  // Full message name. One case gives it a leading dot, which must find the same type.
  const char* type;
  const char* table;     // Lua expression encoded
  const char* expected;  // Lua expression decode must give; nullptr when it is `table` again
};

// Lua has no unsigned 64-bit integer, so values from 2^63 up are read back as the negative integer
// with the same bits: UINT64_MAX is -1, and the float 2^64 - 2048, the largest double below 2^64,
// becomes -2048. Results have the field's own kind: 3.0 in an int32 field decodes as the integer
// 3, and 2 in a float field as 2.0. Enum numbers come back as names where one exists. Keys that
// aren't field names are ignored.
const RoundTrip kRoundTrips[] = {
    {"test.p3.Scalars", "{i32 = -2147483648}", nullptr},
    {"test.p3.Scalars", "{i32 = 2147483647}", nullptr},
    {"test.p3.Scalars", "{i32 = -1}", nullptr},
    {"test.p3.Scalars", "{i32 = 3.0}", "{i32 = 3}"},
    {"test.p3.Scalars", "{i64 = math.mininteger}", nullptr},
    {"test.p3.Scalars", "{i64 = math.maxinteger}", nullptr},
    {"test.p3.Scalars", "{u32 = 4294967295}", nullptr},
    {"test.p3.Scalars", "{u64 = -1}", nullptr},  // UINT64_MAX
    {"test.p3.Scalars", "{u64 = math.mininteger}", nullptr},
    {"test.p3.Scalars", "{u64 = 0x1p63}", "{u64 = math.mininteger}"},
    {"test.p3.Scalars", "{u64 = 2.0^64 - 2048}", "{u64 = -2048}"},
    {"test.p3.Scalars", "{s32 = -2147483648}", nullptr},
    {"test.p3.Scalars", "{s64 = math.mininteger}", nullptr},
    {"test.p3.Scalars", "{s64 = math.maxinteger}", nullptr},
    {"test.p3.Scalars", "{f32 = 4294967295}", nullptr},
    {"test.p3.Scalars", "{f64 = -1}", nullptr},
    {"test.p3.Scalars", "{sf32 = -2147483648}", nullptr},
    {"test.p3.Scalars", "{sf64 = math.mininteger}", nullptr},
    {"test.p3.Scalars", "{fl = 0.5}", nullptr},
    {"test.p3.Scalars", "{fl = 0.1}", "{fl = string.unpack('f', string.pack('f', 0.1))}"},
    {"test.p3.Scalars", "{fl = 2}", "{fl = 2.0}"},
    {"test.p3.Scalars", "{db = -1e300}", nullptr},
    {"test.p3.Scalars", "{db = 1/0}", nullptr},
    {"test.p3.Scalars", "{b = true}", nullptr},
    {"test.p3.Scalars", "{str = 'h\\u{e9}llo'}", nullptr},
    {"test.p3.Scalars", "{raw = '\\0\\1\\255'}", nullptr},
    {"test.p3.Scalars", "{color = 'BLUE'}", nullptr},
    {"test.p3.Scalars", "{color = 10}", "{color = 'BLUE'}"},
    {"test.p3.Scalars", "{color = 7}", nullptr},  // open enum keeps a number with no name
    {"test.p3.Scalars", "{i32 = 1, nope = 2, [1] = 3, [true] = 4}", "{i32 = 1}"},
    // proto3 values equal to their default are not sent, so they read back absent.
    {"test.p3.Scalars", "{i32 = 0, str = '', b = false, db = 0.0, color = 'COLOR_NONE'}", "{}"},
    {"test.p3.Presence", "{count = 0, label = '', color = 'COLOR_NONE', plain = 0}",
     "{count = 0, label = '', color = 'COLOR_NONE'}"},
    {"test.p3.Repeated",
     "{i32 = {1, -1, 0}, i64 = {math.mininteger, math.maxinteger}, u64 = {-1, 0},"
     " db = {0.5, -2.5}, b = {true, false}, str = {'a', '', 'c'}, raw = {'\\0'},"
     " color = {'RED', 2, 10, 0}, points = {{x = 1}, {}, {x = -1, y = 2}},"
     " packed_s32 = {-3, 3}, unpacked_f64 = {-1, 1}}",
     "{i32 = {1, -1, 0}, i64 = {math.mininteger, math.maxinteger}, u64 = {-1, 0},"
     " db = {0.5, -2.5}, b = {true, false}, str = {'a', '', 'c'}, raw = {'\\0'},"
     " color = {'RED', 'GREEN', 'BLUE', 'COLOR_NONE'}, points = {{x = 1}, {}, {x = -1, y = 2}},"
     " packed_s32 = {-3, 3}, unpacked_f64 = {-1, 1}}"},
    {"test.p3.Repeated", "{i32 = {}, points = {}}", "{}"},
    {"test.p3.Maps",
     "{by_name = {a = 1, b = -2, [''] = 0}, by_id = {[7] = 'x', [-7] = ''},"
     " points = {[math.mininteger] = {x = 1}, [0] = {}}, colors = {[-1] = 'GREEN', [3] = 0},"
     " flags = {[true] = '\\1', [false] = ''}, scores = {[-3] = 2.5}, wide = {[-1] = math.maxinteger},"
     " nodes = {k = {name = 'n', child = {name = 'c'}}}}",
     "{by_name = {a = 1, b = -2, [''] = 0}, by_id = {[7] = 'x', [-7] = ''},"
     " points = {[math.mininteger] = {x = 1}, [0] = {}}, colors = {[-1] = 'GREEN', [3] = 'COLOR_NONE'},"
     " flags = {[true] = '\\1', [false] = ''}, scores = {[-3] = 2.5}, wide = {[-1] = math.maxinteger},"
     " nodes = {k = {name = 'n', child = {name = 'c'}}}}"},
    {"test.p3.Node",
     "{name = 'root', child = {child = {name = 'deep'}}, children = {{name = 'a'}, {at = {x = 0, y = -1}}}}",
     "{name = 'root', child = {child = {name = 'deep'}}, children = {{name = 'a'}, {at = {y = -1}}}}"},
    {"test.p3.Choice", "{tag = 't', point = {x = 3}}", nullptr},
    {"test.p3.Choice", "{number = 0}", nullptr},  // a oneof member is sent even at its default
    {"test.p3.Choice", "{text = ''}", nullptr},
    {"test.p3.Choice", "{color = 'RED'}", nullptr},
    {".test.p3.Choice", "{number = 5}", nullptr},
    {"test.p2.Login",
     "{account = 'me', uid = math.mininteger, retries = 3, level = 'HIGH', history = {'LOW', 2},"
     " spawn = {}, inner = {code = 0}, blob = ''}",
     "{account = 'me', uid = math.mininteger, retries = 3, level = 'HIGH', history = {'LOW', 'HIGH'},"
     " spawn = {}, inner = {code = 0}, blob = ''}"},
    {"test.p2.Login", "{account = '', uid = 0}", nullptr},  // proto2 keeps what was set
    {"test.p2.Batch",
     "{logins = {{account = 'a', uid = 1}, {account = 'b', uid = 2, level = 1}},"
     " inners = {x = {code = 1, note = 'n'}, y = {code = 2}}}",
     "{logins = {{account = 'a', uid = 1}, {account = 'b', uid = 2, level = 'LOW'}},"
     " inners = {x = {code = 1, note = 'n'}, y = {code = 2}}}"},
};

TEST_F(PbTest, RoundTripsEveryFieldKind) {
  for (const RoundTrip& c : kRoundTrips) {
    // The expression is pasted into the chunk a second time and so evaluated again, which means
    // the decoded table is compared with a new table and not with the one that was encoded.
    std::string expected = c.expected != nullptr ? c.expected : c.table;
    // For {number = 0} the chunk encodes that table as test.p3.Choice and then runs
    // check(pb.decode('test.p3.Choice', bytes), {number = 0}). check compares in both directions,
    // so a field missing from the result fails just as an extra one does.
    std::string code = "local bytes = pb.encode('" + std::string(c.type) + "', " + c.table +
                       ")\n"
                       "check(pb.decode('" + c.type + "', bytes), " + expected + ")";
    // A non-fatal check, so one bad row doesn't hide the results of those after it. The type and
    // table are printed because the chunk's own error doesn't name the row.
    EXPECT_EQ(RunLua(L, code), "") << c.type << " " << c.table;
  }
}

TEST_F(PbTest, DefaultsAndUnsetFieldsAreAbsent) {
  // An empty string is a valid message with nothing set, so decoding it gives an empty table and
  // not nil. The proto2 message was given its two required fields, and nothing else may appear in
  // the result.
  EXPECT_EQ(RunLua(L, R"lua(
    assert(pb.encode("test.p3.Scalars", {i32 = 0, str = "", b = false}) == "")
    check(pb.decode("test.p3.Scalars", ""), {})
    -- proto2 declared defaults are not filled in
    local login = pb.decode("test.p2.Login", pb.encode("test.p2.Login", {account = "a", uid = 1}))
    check(login, {account = "a", uid = 1})
  )lua"),
            "");
}

TEST_F(PbTest, DecodedTablesAreFreshAndIndependent) {
  // Two decodes of the same bytes must not share a nested table. If results were cached, changing
  // a.child would show up in b.child.
  EXPECT_EQ(RunLua(L, R"lua(
    local bytes = pb.encode("test.p3.Node", {child = {name = "c"}})
    local a, b = pb.decode("test.p3.Node", bytes), pb.decode("test.p3.Node", bytes)
    a.child.name = "changed"
    assert(b.child.name == "c")
  )lua"),
            "");
}

// ---- encode errors ---------------------------------------------------------------------------

struct EncodeError {
  // Message type passed to pb.encode, so it also appears at the start of the expected text.
  const char* type;
  const char* table;
  // The whole expected text, or null where the order of Lua's table walk decides between two
  // texts.
  const char* message;
};

const EncodeError kEncodeErrors[] = {
    {"test.p3.Scalars", "{i32 = '1'}",
     "pb.encode: test.p3.Scalars: field 'i32': expected number, got string"},
    {"test.p3.Scalars", "{i32 = 1.5}", "pb.encode: test.p3.Scalars: field 'i32': 1.5 is not a valid int32"},
    {"test.p3.Scalars", "{i32 = 2147483648}",
     "pb.encode: test.p3.Scalars: field 'i32': 2147483648 is not a valid int32"},
    {"test.p3.Scalars", "{s32 = -2147483649}",
     "pb.encode: test.p3.Scalars: field 's32': -2147483649 is not a valid sint32"},
    {"test.p3.Scalars", "{u32 = -1}", "pb.encode: test.p3.Scalars: field 'u32': -1 is not a valid uint32"},
    {"test.p3.Scalars", "{f32 = 4294967296}",
     "pb.encode: test.p3.Scalars: field 'f32': 4294967296 is not a valid fixed32"},
    {"test.p3.Scalars", "{i64 = 2^63}", "pb.encode: test.p3.Scalars: field 'i64': 9.2233720368548e+18 is not a valid int64"},
    {"test.p3.Scalars", "{u64 = 2^64}", "pb.encode: test.p3.Scalars: field 'u64': 1.844674407371e+19 is not a valid uint64"},
    {"test.p3.Scalars", "{u64 = 0.5}", "pb.encode: test.p3.Scalars: field 'u64': 0.5 is not a valid uint64"},
    {"test.p3.Scalars", "{fl = 1e39}", "pb.encode: test.p3.Scalars: field 'fl': 1e+39 is not a valid float"},
    {"test.p3.Scalars", "{db = '1'}", "pb.encode: test.p3.Scalars: field 'db': expected number, got string"},
    {"test.p3.Scalars", "{b = 1}", "pb.encode: test.p3.Scalars: field 'b': expected boolean, got number"},
    {"test.p3.Scalars", "{str = 1}", "pb.encode: test.p3.Scalars: field 'str': expected string, got number"},
    {"test.p3.Scalars", "{str = '\\255'}",
     "pb.encode: test.p3.Scalars: field 'str': string is not valid UTF-8 (a bytes field takes any bytes)"},
    {"test.p3.Scalars", "{raw = {}}", "pb.encode: test.p3.Scalars: field 'raw': expected string, got table"},
    {"test.p3.Scalars", "{color = 'PURPLE'}",
     "pb.encode: test.p3.Scalars: field 'color': 'PURPLE' is not a value of enum test.p3.Color"},
    {"test.p3.Scalars", "{color = true}",
     "pb.encode: test.p3.Scalars: field 'color': expected enum name or number, got boolean"},
    {"test.p3.Repeated", "{i32 = 5}", "pb.encode: test.p3.Repeated: field 'i32': expected table, got number"},
    {"test.p3.Repeated", "{i32 = {1, 'x'}}",
     "pb.encode: test.p3.Repeated: field 'i32[2]': expected number, got string"},
    {"test.p3.Repeated", "{points = {{x = 1}, {y = 'a'}}}",
     "pb.encode: test.p3.Repeated: field 'points[2].y': expected number, got string"},
    {"test.p3.Repeated", "{points = {{x = 1}, 7}}",
     "pb.encode: test.p3.Repeated: field 'points[2]': expected table, got number"},
    {"test.p3.Maps", "{by_name = {a = 'x'}}",
     "pb.encode: test.p3.Maps: field 'by_name[\"a\"]': expected number, got string"},
    {"test.p3.Maps", "{by_id = {x = 'a'}}",
     "pb.encode: test.p3.Maps: field 'by_id[\"x\"] (map key)': expected number, got string"},
    {"test.p3.Maps", "{flags = {[1] = ''}}",
     "pb.encode: test.p3.Maps: field 'flags[1] (map key)': expected boolean, got number"},
    {"test.p3.Maps", "{nodes = {k = {child = {name = 5}}}}",
     "pb.encode: test.p3.Maps: field 'nodes[\"k\"].child.name': expected string, got number"},
    {"test.p3.Maps", "{by_name = 'x'}", "pb.encode: test.p3.Maps: field 'by_name': expected table, got string"},
    {"test.p3.Node", "{child = 'x'}", "pb.encode: test.p3.Node: field 'child': expected table, got string"},
    {"test.p3.Choice", "{number = 1, text = 'a'}", nullptr},  // message checked below: order varies
    {"test.p2.Login", "{account = 'a', uid = 1, level = 7}",
     "pb.encode: test.p2.Login: field 'level': 7 is not a value of enum test.p2.Level"},
    {"test.p2.Login", "{account = 'a', uid = 1, history = {'LOW', 0}}",
     "pb.encode: test.p2.Login: field 'history[2]': 0 is not a value of enum test.p2.Level"},
    {"test.p2.Login", "{account = 'a'}", "pb.encode: test.p2.Login: missing required fields: uid"},
    {"test.p2.Login", "{account = 'a', uid = 1, inner = {}}",
     "pb.encode: test.p2.Login: missing required fields: inner.code"},
    {"test.p2.Batch", "{logins = {{account = 'a', uid = 1}, {uid = 2}}}",
     "pb.encode: test.p2.Batch: missing required fields: logins[1].account"},
};

TEST_F(PbTest, EncodeErrorsNameTheField) {
  for (const EncodeError& c : kEncodeErrors) {
    // fails() runs the encoder under a plain pcall with no message handler, so the text comes back
    // without a traceback and can be compared as a whole.
    std::string code = "local err = fails(pb.encode, '" + std::string(c.type) + "', " + c.table +
                       ")\n"
                       "return err";
    std::string error = RunForString(L, code);
    if (c.message != nullptr) {
      EXPECT_EQ(error, c.message) << c.table;
    } else {
      // Lua doesn't define the order in which it walks the table, so either member may be met
      // second. The message names that one as the field and the earlier one as already set.
      EXPECT_TRUE(error == "pb.encode: test.p3.Choice: field 'text': 'number' of the same oneof 'value' is set too" ||
                  error == "pb.encode: test.p3.Choice: field 'number': 'text' of the same oneof 'value' is set too")
          << error;
    }
  }
}

TEST_F(PbTest, CyclicTableIsRejectedNotOverflowed) {
  // A table that contains itself would recurse without end; the depth limit turns that into an
  // ordinary error. The second half tests the boundary: root plus 99 nested children makes 100
  // levels, which encodes, and walking 99 steps down the decoded tables must reach the one named
  // "99".
  EXPECT_EQ(RunLua(L, R"lua(
    local node = {name = "loop"}
    node.child = node
    local err = fails(pb.encode, "test.p3.Node", node)
    assert(err:find("tables nested deeper than 100 levels", 1, true), err)
    -- a hundred levels are fine
    local root = {}
    local at = root
    for i = 1, 99 do at.child = {name = tostring(i)}; at = at.child end
    local back = pb.decode("test.p3.Node", pb.encode("test.p3.Node", root))
    for i = 1, 99 do back = back.child end
    assert(back.name == "99")
  )lua"),
            "");
}

// A map entry is a nesting level on the wire: what the encoder takes, the decoder reads back.
TEST_F(PbTest, MapNestingIsCountedWhenEncoding) {
  // Each step through branches costs two levels, one for the map entry and one for the message in
  // it. 52 steps make 104 and are refused although the Lua tree looks well under the limit of 100
  // messages, while 49 steps make 98 and must survive both directions.
  EXPECT_EQ(RunLua(L, R"lua(
    local function tree(levels)
      local root = {name = "0"}
      local at = root
      for i = 1, levels do
        local next = {name = tostring(i)}
        at.branches = {b = next}
        at = next
      end
      return root
    end
    -- 52 trees deep through the map is 104 wire levels
    local err = fails(pb.encode, "test.p3.Tree", tree(52))
    assert(err:find("tables nested deeper than 100 levels", 1, true), err)
    for _, levels in ipairs({10, 49}) do
      local back, derr = pb.decode("test.p3.Tree", pb.encode("test.p3.Tree", tree(levels)))
      assert(back, derr)
      for i = 1, levels do back = back.branches.b end
      assert(back.name == tostring(levels))
    end
  )lua"),
            "");
}

TEST_F(PbTest, ArgumentErrors) {
  // Misuse by the caller, such as an unknown type or an argument of the wrong kind, raises an
  // error, unlike bad message bytes, for which decode returns nil and a reason. An enum's name
  // counts as unknown because only messages can be encoded.
  EXPECT_EQ(RunLua(L, R"lua(
    assert(fails(pb.encode, "no.such.Type", {}) == "pb.encode: unknown message type 'no.such.Type'")
    assert(fails(pb.decode, "no.such.Type", "") == "pb.decode: unknown message type 'no.such.Type'")
    assert(fails(pb.encode, "test.p3.Color", {}) == "pb.encode: unknown message type 'test.p3.Color'")
    assert(fails(pb.encode, "test.p3.Node", "x"):find("table expected", 1, true))
    assert(fails(pb.encode, nil, {}):find("string expected", 1, true))
    assert(fails(pb.decode, "test.p3.Node", {}):find("string expected", 1, true))
  )lua"),
            "");
}

// ---- decode failures -------------------------------------------------------------------------

TEST_F(PbTest, MalformedBytesGiveNilAndError) {
  // Each entry is a Lua string literal with decimal escapes. A tag byte is field number * 8 + wire
  // type: 114 = 14 * 8 + 2 announces a length-delimited field 14, after which 5 is a length with
  // just two bytes following. 12 = 1 * 8 + 4 is an end-group tag for field 1.
  const char* const kMalformed[] = {
      "'\\8'",               // field 1 varint with no value
      "'\\255'",             // truncated tag
      "'\\114\\5ab'",        // string longer than the input
      "'\\114\\1\\255'",     // proto3 string that is not UTF-8
      "'\\12'",              // end of a group that never started
      "'\\0'",               // field number 0
  };
  gpb::LogSilencer quiet;  // libprotobuf logs the UTF-8 case as an error of its own
  for (const char* bytes : kMalformed) {
    // The same fixed text is expected for each kind of damage, returned as a second result and not
    // raised.
    std::string code = std::string("local t, err = pb.decode('test.p3.Scalars', ") + bytes + ")\n" +
                       "assert(t == nil)\n"
                       "assert(err == 'pb.decode: test.p3.Scalars: malformed message bytes', err)";
    EXPECT_EQ(RunLua(L, code), "") << bytes;
  }
  // In "\10\1a" the tag 10 is field 1 as a length-delimited value, then comes length 1 and the
  // letter a: an account but no uid. In "\18\0" the tag 18 is field 2, holding a map entry of zero
  // bytes, so the value message lacks its required code. Decode must refuse that, since the result
  // couldn't be encoded again.
  EXPECT_EQ(RunLua(L, R"lua(
    local t, err = pb.decode("test.p2.Login", "\10\1a")
    assert(t == nil and err == "pb.decode: test.p2.Login: missing required fields: uid", err)
    -- a map entry without its value, whose message type has a required field
    t, err = pb.decode("test.p2.Batch", "\18\0")
    assert(t == nil and err == "pb.decode: test.p2.Batch: map value without its required fields: inners (entry 1)", err)
    -- with the value present it decodes, and encodes back
    local ok = pb.decode("test.p2.Batch", pb.encode("test.p2.Batch", {inners = {k = {code = 4}}}))
    assert(ok.inners.k.code == 4)
    assert(pb.encode("test.p2.Batch", ok))
  )lua"),
            "");
}

TEST_F(PbTest, OversizedInputsAreRejectedBeforeParsing) {
  // The limit is 64 * 1024 * 1024 = 67108864 bytes and the string is one byte longer. Zero bytes
  // are malformed as a message as well, so getting the size message shows that the length is
  // checked first. decode reports failure with nil and load with false.
  EXPECT_EQ(RunLua(L, R"lua(
    local big = string.rep("\0", 64 * 1024 * 1024 + 1)
    local t, err = pb.decode("test.p3.Scalars", big)
    assert(t == nil and err == "pb.decode: test.p3.Scalars: message of 67108865 bytes exceeds the limit of 67108864", err)
    local ok, err2 = pb.load(big)
    assert(ok == false and err2 == "descriptor set of 67108865 bytes exceeds the limit of 67108864", err2)
  )lua"),
            "");
}

// ---- interoperation with libprotobuf's own C++ messages --------------------------------------

class PbInteropTest : public PbTest {
 protected:
  void SetUp() override {
    // The base class must run first: it creates the Lua state and loads the same descriptor set
    // there, so both sides work from identical definitions.
    PbTest::SetUp();
    gpb::FileDescriptorSet set;
    ASSERT_TRUE(set.ParseFromString(ReadFixture("main")));
    for (const gpb::FileDescriptorProto& file : set.file()) {
      // BuildFile returns null when an import isn't in the pool yet, so the set has to list files
      // after those they import.
      ASSERT_NE(pool_.BuildFile(file), nullptr) << file.name();
    }
  }

  // Builds a message of a type known only at run time. It depends on factory_ and pool_, so it
  // must be destroyed before the fixture; the tests keep it in local variables.
  std::unique_ptr<gpb::Message> FromText(const std::string& type, const std::string& text) {
    const gpb::Descriptor* descriptor = pool_.FindMessageTypeByName(type);
    EXPECT_NE(descriptor, nullptr) << type;
    // The prototype belongs to the factory and is shared; New() gives a separate message that the
    // caller owns.
    std::unique_ptr<gpb::Message> message(factory_.GetPrototype(descriptor)->New());
    EXPECT_TRUE(gpb::TextFormat::ParseFromString(text, message.get())) << text;
    return message;
  }

  // Declared before factory_, which keeps a pointer to it. Members are destroyed in reverse order,
  // so the factory goes first.
  gpb::DescriptorPool pool_;
  gpb::DynamicMessageFactory factory_{&pool_};
};

struct InteropCase {
  // Looked up in the C++ pool and also passed to pb by the same name.
  const char* type;
  const char* text;  // the message in protobuf text format
  const char* lua;   // the same message as a Lua table
};

const InteropCase kInterop[] = {
    {"test.p3.Scalars",
     "i32: -2147483648 i64: -9223372036854775808 u32: 4294967295 u64: 18446744073709551615"
     " s32: -7 s64: -9223372036854775808 f32: 4294967295 f64: 18446744073709551615"
     " sf32: -2147483648 sf64: 9223372036854775807 fl: 0.5 db: -1e300 b: true"
     " str: \"h\\303\\251llo\" raw: \"\\000\\001\\377\" color: BLUE",
     "{i32 = -2147483648, i64 = math.mininteger, u32 = 4294967295, u64 = -1, s32 = -7,"
     " s64 = math.mininteger, f32 = 4294967295, f64 = -1, sf32 = -2147483648, sf64 = math.maxinteger,"
     " fl = 0.5, db = -1e300, b = true, str = 'h\\u{e9}llo', raw = '\\0\\1\\255', color = 'BLUE'}"},
    {"test.p3.Scalars", "u64: 9223372036854775808 f64: 1", "{u64 = math.mininteger, f64 = 1}"},
    {"test.p3.Repeated",
     "i32: [1, -1] u64: [18446744073709551615] str: [\"a\", \"\"] color: [RED, COLOR_NONE]"
     " points { x: 1 } points { } packed_s32: [-3, 3] unpacked_f64: [7]",
     "{i32 = {1, -1}, u64 = {-1}, str = {'a', ''}, color = {'RED', 'COLOR_NONE'},"
     " points = {{x = 1}, {}}, packed_s32 = {-3, 3}, unpacked_f64 = {7}}"},
    {"test.p3.Maps",
     "by_name { key: \"a\" value: 1 } by_name { key: \"b\" value: 0 }"
     " by_id { key: -5 value: \"x\" } points { key: -9223372036854775808 value { y: 4 } }"
     " colors { key: 18446744073709551615 value: GREEN } flags { key: true value: \"\\001\" }"
     " flags { key: false value: \"\" } scores { key: -3 value: 2.5 }"
     " nodes { key: \"k\" value { name: \"n\" children { name: \"c\" } } }",
     "{by_name = {a = 1, b = 0}, by_id = {[-5] = 'x'}, points = {[math.mininteger] = {y = 4}},"
     " colors = {[-1] = 'GREEN'}, flags = {[true] = '\\1', [false] = ''}, scores = {[-3] = 2.5},"
     " nodes = {k = {name = 'n', children = {{name = 'c'}}}}}"},
    {"test.p3.Choice", "tag: \"t\" text: \"\"", "{tag = 't', text = ''}"},
    {"test.p3.Presence", "count: 0 color: COLOR_NONE plain: 9", "{count = 0, color = 'COLOR_NONE', plain = 9}"},
    {"test.p2.Login",
     "account: \"me\" uid: -1 level: HIGH history: [LOW, HIGH] spawn { x: 2 } inner { code: 0 }"
     " retries: 3",
     "{account = 'me', uid = -1, level = 'HIGH', history = {'LOW', 'HIGH'}, spawn = {x = 2},"
     " inner = {code = 0}, retries = 3}"},
    {"test.p2.Batch", "logins { account: \"a\" uid: 1 } inners { key: \"x\" value { code: 5 } }",
     "{logins = {{account = 'a', uid = 1}}, inners = {x = {code = 5}}}"},
};

// libprotobuf encodes and pb decodes. A round trip within pb alone would miss a mistake made the
// same way in both directions.
TEST_F(PbInteropTest, CppBytesDecodeInLua) {
  for (const InteropCase& c : kInterop) {
    std::unique_ptr<gpb::Message> message = FromText(c.type, c.text);
    SetBytes(L, "BYTES", message->SerializeAsString());
    std::string code = std::string("check(pb.decode('") + c.type + "', BYTES), " + c.lua + ")";
    EXPECT_EQ(RunLua(L, code), "") << c.text;
  }
}

TEST_F(PbInteropTest, LuaBytesParseInCpp) {
  for (const InteropCase& c : kInterop) {
    std::unique_ptr<gpb::Message> expected = FromText(c.type, c.text);
    std::string bytes = RunForString(L, std::string("return pb.encode('") + c.type + "', " + c.lua + ")");
    // Creates an empty message of the same dynamic type, so that both sides of the comparison
    // share one descriptor.
    std::unique_ptr<gpb::Message> parsed(expected->New());
    ASSERT_TRUE(parsed->ParseFromString(bytes)) << c.lua;
    std::string report;
    gpb::util::MessageDifferencer differ;
    // Must be set before Compare, which fills the string with the differences it finds. report is
    // declared before differ and therefore outlives it.
    differ.ReportDifferencesToString(&report);
    // The messages are compared by content and not by bytes, because map entries may be written in
    // any order and still mean the same.
    EXPECT_TRUE(differ.Compare(*expected, *parsed)) << c.lua << "\n" << report;
  }
}

TEST_F(PbInteropTest, OpenEnumNumberWithoutNameSurvives) {
  std::unique_ptr<gpb::Message> message = FromText("test.p3.Scalars", "");
  const gpb::FieldDescriptor* color = message->GetDescriptor()->FindFieldByName("color");
  // Sets the enum by number through reflection. 42 has no name in the enum, and proto3 enums are
  // open, so the number is kept and must reach Lua as 42.
  message->GetReflection()->SetEnumValue(message.get(), color, 42);
  SetBytes(L, "BYTES", message->SerializeAsString());
  EXPECT_EQ(RunLua(L, "check(pb.decode('test.p3.Scalars', BYTES), {color = 42})"), "");

  // The opposite direction with a negative number, which checks that the sign survives encoding.
  std::string bytes = RunForString(L, "return pb.encode('test.p3.Scalars', {color = -3})");
  std::unique_ptr<gpb::Message> parsed(message->New());
  ASSERT_TRUE(parsed->ParseFromString(bytes));
  EXPECT_EQ(parsed->GetReflection()->GetEnumValue(*parsed, color), -3);
}

// ---- loading and clearing --------------------------------------------------------------------

TEST_F(PbTest, LoadingTheSameFilesAgainIsFine) {
  // A set whose files are already loaded with the same content succeeds and changes nothing.
  // "common" is loaded alone after "main", which already brought the test.common.Point type with
  // it.
  EXPECT_EQ(RunLua(L, R"lua(
    assert(pb.load(fixture("main")) == true)
    assert(pb.load(fixture("common")) == true)
    check(pb.decode("test.common.Point", pb.encode("test.common.Point", {x = 1})), {x = 1})
  )lua"),
            "");
}

TEST_F(PbTest, ConflictingLoadsFailAndLoadNothing) {
  // A load is all or nothing. The sets fail for a file name loaded with other content, for a type
  // already defined by another file, and for a set whose second file conflicts. In the last case
  // the first file must be gone too, shown by its type being unknown and by clear finding no such
  // file. Finally, z = 3 is dropped when encoding a Point, which proves that the original
  // definition without z is still in use.
  EXPECT_EQ(RunLua(L, R"lua(
    local ok, err = pb.load(fixture("common_v2"))
    assert(ok == false and err == "conflicting definitions of file 'pb_common.proto'", err)

    ok, err = pb.load(fixture("dupe"))
    assert(ok == false and err:find("pb_dupe.proto: test.common.Point:", 1, true)
           and err:find("already defined", 1, true), err)

    -- the first file of this set is fine, the second conflicts: neither stays
    ok, err = pb.load(fixture("extra_then_dupe"))
    assert(ok == false and err:find("already defined", 1, true), err)
    assert(fails(pb.encode, "test.extra.Thing", {}) == "pb.encode: unknown message type 'test.extra.Thing'")
    assert(pb.clear("pb_extra.proto") == false)

    -- what was loaded before still works, with its own definition
    check(pb.decode("test.common.Point", pb.encode("test.common.Point", {x = 1, z = 3})), {x = 1})
    check(pb.decode("test.p3.Node", pb.encode("test.p3.Node", {at = {y = 2}})), {at = {y = 2}})
  )lua"),
            "");
}

TEST_F(PbTest, BadDescriptorSetsFailWithAReason) {
  // These sets are built in C++ because they are invalid on purpose: one field refers to a type
  // that doesn't exist, and two files import each other.
  gpb::FileDescriptorSet set;
  gpb::FileDescriptorProto* file = set.add_file();
  file->set_name("bad.proto");
  file->set_package("bad");
  gpb::FieldDescriptorProto* field = file->add_message_type()->add_field();
  file->mutable_message_type(0)->set_name("M");
  field->set_name("f");
  field->set_number(1);
  field->set_label(gpb::FieldDescriptorProto::LABEL_OPTIONAL);
  // The leading dot makes this a fully qualified name, so it isn't searched for inside package
  // bad. The expected error names the file, the field as bad.M.f, and the missing type.
  field->set_type_name(".nope.T");
  SetBytes(L, "BAD", set.SerializeAsString());

  gpb::FileDescriptorSet cycle;
  gpb::FileDescriptorProto* a = cycle.add_file();
  a->set_name("a.proto");
  // Neither file can be built first, since each waits for the other. The loader must notice this
  // and not recurse without end; the message names a.proto, the first file of the set.
  a->add_dependency("b.proto");
  gpb::FileDescriptorProto* b = cycle.add_file();
  b->set_name("b.proto");
  b->add_dependency("a.proto");
  SetBytes(L, "CYCLE", cycle.SerializeAsString());

  // The third load gets tag 10, field 1 as a length-delimited value, with length 5 and two bytes
  // left, so it doesn't parse. These failures return false and a reason, while a missing string
  // argument raises an error.
  EXPECT_EQ(RunLua(L, R"lua(
    local ok, err = pb.load(BAD)
    assert(ok == false and err:find("bad.proto: bad.M.f:", 1, true) and err:find("nope.T", 1, true), err)
    ok, err = pb.load(CYCLE)
    assert(ok == false and err == "import cycle involving file 'a.proto'", err)
    ok, err = pb.load("\10\5ab")
    assert(ok == false and err == "bytes are not a serialized FileDescriptorSet", err)
    assert(fails(pb.load, nil):find("string expected", 1, true))
  )lua"),
            "");
}

// Doesn't use PbTest, whose "main" set already contains the imported file and would hide the first
// failure. After that failure the same set must load once "common" is there, so the refused
// attempt may leave nothing behind.
TEST(PbLoadTest, ImportsMayComeFromAnEarlierLoad) {
  lua_State* L = NewState();
  EXPECT_EQ(RunLua(L, R"lua(
    local ok, err = pb.load(fixture("proto2_alone"))
    assert(ok == false and err == "file 'pb_proto2.proto' imports 'pb_common.proto', which is not loaded", err)
    assert(pb.load(fixture("common")))
    assert(pb.load(fixture("proto2_alone")))
    local t = {account = "a", uid = 1, spawn = {x = 4}}
    check(pb.decode("test.p2.Login", pb.encode("test.p2.Login", t)), t)
  )lua"),
            "");
  lua_close(L);
}

// One call of pb.clear made with "main" loaded, and what should be left after it.
struct ClearCase {
  const char* argument;  // Lua expression; empty for no argument
  const char* result;    // what pb.clear returns, as Lua
  // Tested through one message from each file: test.common.Point, test.p3.Node and test.p2.Login.
  bool common, proto3, proto2;  // which files remain
};

// Clearing works by whole files. A message, nested message or enum name stands for the file that
// defines it, and files importing that file go as well, so test.common.Point empties everything
// while test.p2.Login.Inner removes just the proto2 file. The result is true when the name
// matched, false when it didn't, and nil when everything is cleared because no name was given.
const ClearCase kClears[] = {
    {"", "nil", false, false, false},
    {"nil", "nil", false, false, false},
    {"'pb_common.proto'", "true", false, false, false},  // everything imports it
    {"'pb_proto2.proto'", "true", true, true, false},
    {"'test.p2.Login'", "true", true, true, false},
    {"'.test.p2.Level'", "true", true, true, false},
    {"'test.p2.Login.Inner'", "true", true, true, false},
    {"'.test.p3.Color'", "true", true, false, true},
    {"'test.p3.Node.name'", "false", true, true, true},  // a field is not a type
    {"'test.p3'", "false", true, true, true},            // nor is a package
    {"'test.common.Point'", "true", false, false, false},
    {"'no.such'", "false", true, true, true},
    {"'pb_extra.proto'", "false", true, true, true},
};

TEST_F(PbTest, ClearUnloadsFilesAndTheirDependents) {
  for (const ClearCase& c : kClears) {
    auto present = [](bool yes) { return yes ? "true" : "false"; };
    // Loading "main" first restores whatever the previous row removed, so the rows don't depend on
    // their order. has() decodes an empty string: an unknown type raises an error and gives false,
    // while test.p2.Login merely returns nil for its missing fields, which pcall counts as
    // success. The extra parentheses keep only pcall's first result. The reload at the end shows
    // that a partial clear leaves nothing that conflicts with the full set.
    std::string code = std::string("assert(pb.load(fixture('main')))\n") +
                       "local r = pb.clear(" + c.argument + ")\n" +
                       "assert(r == " + c.result + ", tostring(r))\n" +
                       "local function has(t) return (pcall(pb.decode, t, '')) end\n" +
                       "assert(has('test.common.Point') == " + present(c.common) + ", 'common')\n" +
                       "assert(has('test.p3.Node') == " + present(c.proto3) + ", 'proto3')\n" +
                       "assert(has('test.p2.Login') == " + present(c.proto2) + ", 'proto2')\n" +
                       "assert(pb.load(fixture('main')))\n" +
                       "assert(has('test.p2.Login') and has('test.p3.Node'))";
    EXPECT_EQ(RunLua(L, code), "") << "pb.clear(" << c.argument << ")";
  }
}

TEST_F(PbTest, ClearedTypesCanBeLoadedWithANewDefinition) {
  // "common_v2" conflicts with the loaded file, as tested above, so it can load here only because
  // clear removed the old definition. z exists only in the new one, and round-tripping
  // math.maxinteger through it proves that the new one is used.
  EXPECT_EQ(RunLua(L, R"lua(
    pb.clear()
    assert(pb.load(fixture("common_v2")))
    check(pb.decode("test.common.Point", pb.encode("test.common.Point", {z = math.maxinteger})),
          {z = math.maxinteger})
  )lua"),
            "");
}

// The message is encoded first, since its type is gone once a finalizer has run. The result must
// still be complete down to the last of 2000 children, and the decode attempted afterwards must
// fail, which shows that the clear did take effect and wasn't ignored.
TEST_F(PbTest, ClearFromAFinalizerDuringDecodeIsSafe) {
  // Decoding allocates tables, so the collector runs finalizers in the middle of it; one that
  // unloads every type must not pull the descriptors out from under the running decode.
  EXPECT_EQ(RunLua(L, R"lua(
    local nodes = {}
    for i = 1, 2000 do nodes[i] = {name = "n" .. i, at = {x = i}} end
    local bytes = pb.encode("test.p3.Node", {children = nodes})
    cleared = false
    collectgarbage("incremental", 1, 1000)  -- small pause: collect often
    for i = 1, 100 do setmetatable({}, {__gc = function() pb.clear(); cleared = true end}) end
    local t = pb.decode("test.p3.Node", bytes)
    collectgarbage("incremental", 200, 100)
    assert(cleared, "no finalizer ran during the decode")
    assert(#t.children == 2000 and t.children[2000].at.x == 2000)
    assert(not pcall(pb.decode, "test.p3.Node", ""))
  )lua"),
            "");
}

// Two states hold different definitions of test.common.Point at the same time, so the loaded types
// can't be kept in one process-wide place. Encoding {z = 5} tells them apart: the field is written
// in b and ignored in a.
TEST(PbStateTest, StatesHaveTheirOwnTypes) {
  lua_State* a = NewState();
  lua_State* b = NewState();
  EXPECT_EQ(RunLua(a, "assert(pb.load(fixture('main')))"), "");
  EXPECT_EQ(RunLua(b, R"lua(
    assert(fails(pb.encode, "test.common.Point", {}) == "pb.encode: unknown message type 'test.common.Point'")
    assert(pb.load(fixture("common_v2")))
    assert(pb.encode("test.common.Point", {z = 5}) ~= "")
  )lua"),
            "");
  EXPECT_EQ(RunLua(a, "assert(pb.encode('test.common.Point', {z = 5}) == '')"), "");  // no z here
  // Unloads b's types only; the next line still round-trips a message in a.
  EXPECT_EQ(RunLua(b, "pb.clear()"), "");
  EXPECT_EQ(RunLua(a, "check(pb.decode('test.p3.Node', pb.encode('test.p3.Node', {name = 'a'})), {name = 'a'})"), "");
  lua_close(b);
  lua_close(a);
}

TEST(PbStateTest, ModulesOpenedTwiceInOneStateShareTypes) {
  lua_State* L = NewState();
  // The name pb2 isn't loaded yet, so this calls luaopen_pb a second time in the same state and
  // gets a separate module table.
  luaL_requiref(L, "pb2", luaopen_pb, 1);
  lua_pop(L, 1);
  // The two tables differ but work on the same set of types: what pb loads, pb2 can decode, and
  // pb2.clear() takes it away from pb as well.
  EXPECT_EQ(RunLua(L, R"lua(
    assert(pb2 ~= pb)
    assert(pb.load(fixture("common")))
    check(pb2.decode("test.common.Point", pb.encode("test.common.Point", {y = 1})), {y = 1})
    pb2.clear()
    assert(not pcall(pb.decode, "test.common.Point", ""))
  )lua"),
            "");
  lua_close(L);
}

}  // namespace
