// fuzz_seeds OUT SOURCE_ROOT PB_FIXTURES: writes the seed corpus of every fuzz target, one folder
// per target under OUT, made from the sample project's files and the test fixtures through the
// encoders the packer and the server use, so the seeds follow the formats as they change.
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/FieldBlob.h"
#include "core/Util.h"
#include "hotupdate/FileVersionList.h"
#include "platform/engine/BundleFormat.h"
#include "platform/engine/Texture2D.h"
#include "platform/lua/NativeBytes.h"
#include "platform/lua/State.h"
#include "platform/lua/pb/LuaPb.h"

namespace fs = std::filesystem;
using Engine::BundleFormat::AssetKind;
using nlohmann::json;

namespace {

// These three roots are shared by everything below and must be set before the first seed is made,
// which main does from its arguments. Seed writes under the first, sample and packaged files are
// read below the second, and the protobuf descriptor sets below the third.
fs::path gOut;
fs::path gSource;
fs::path gFixtures;

// The stream state is tested after the copy, but what it catches is a failed open. An empty file
// passes and gives an empty string, because the copy then marks only the output stream as failed.
// A missing file ends the whole run with status 1, so callers get no error to handle.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  if (!in) {
    std::cerr << "fuzz_seeds: cannot read " << path << "\n";
    std::exit(1);
  }
  return out.str();
}

// Takes the first free number in the target's folder, so the order of calls decides the names: the
// ten field_blob calls in main become seed-0 to seed-9. Numbering starts at 0 on each run only
// because main empties the output folder first.
void Seed(const std::string& target, const std::string& bytes) {
  const fs::path dir = gOut / target;
  fs::create_directories(dir);
  size_t n = 0;
  while (fs::exists(dir / ("seed-" + std::to_string(n)))) ++n;
  std::ofstream(dir / ("seed-" + std::to_string(n)), std::ios::binary) << bytes;
}

std::string SampleFile(const std::string& relative) { return Read(gSource / "sample/project" / relative); }

// Gives neighbouring pixels different values, so swapped rows or columns would show. In the 3 by 2
// image pixel (0,0) is 0x10203040 and pixel (2,1) is 0x306090C0 + 0x01000000 = 0x316090C0. The
// arithmetic is unsigned, so larger images wrap around instead of overflowing.
std::string Png(int width, int height) {
  Engine::Texture2D texture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) texture.SetPixel32(x, y, 0x10203040u * (x + 1) + 0x01000000u * y);
  return texture.EncodeToPNG();
}

// Builds one bundle holding an entry of each of five asset kinds. Text and image bytes go in the
// fourth field, while the template, data and manifest entries carry their text in the third and
// leave the fourth empty.
std::string Bundle() {
  std::vector<Engine::BundleFormat::Entry> entries = {
      {"welcome.txt", AssetKind::Text, "", SampleFile("Assets/BundleResources/texts/welcome.txt")},
      {"coin.png", AssetKind::Texture, R"({"sprites":[{"name":"coin","rect":[0,0,1,1]}]})",
       SampleFile("Assets/BundleResources/ui/icons/coin.png")},
      {"house.prefab", AssetKind::Template, SampleFile("Assets/BundleResources/prefabs/house.prefab"), ""},
      {"level.asset", AssetKind::Data, R"({"type":"Level","data":{"hp":[1,2,3]}})", ""},
      {"manifest", AssetKind::Manifest, R"({"bundles":{"ui/icons":["confs"],"confs":[]}})", ""},
  };
  std::string error;
  // The name is the one main passes to Util::Offset for the bundle_file seed; change both
  // together.
  auto bytes = Engine::BundleFormat::Write("ui/icons", entries, error);
  if (!bytes) {
    std::cerr << "fuzz_seeds: " << error << "\n";
    std::exit(1);
  }
  return *bytes;
}

// Makes a zlib stream, not a gzip one. The size variable goes in as the buffer's capacity, the
// worst case from compressBound, and comes back as the number of bytes written, so the buffer has
// to be cut to it or the seed would end in zero padding.
std::string Zlib(const std::string& text) {
  uLongf size = compressBound(text.size());
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
                text.size(), 6) != Z_OK)
    std::exit(1);
  out.resize(size);
  return out;
}

// Packs three bytes into 24 bits and emits four digits of six bits each, with '=' where the input
// ran out. The single byte "a" is 0x610000, giving digits 24 and 16 and so "YQ==". The casts to
// uint8_t keep bytes above 127 from sign-extending into the other bits.
std::string Base64(const std::string& bytes) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t v = uint8_t(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= uint8_t(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= uint8_t(bytes[i + 2]);
    out += digits[v >> 18 & 63];
    out += digits[v >> 12 & 63];
    out += i + 1 < bytes.size() ? digits[v >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? digits[v & 63] : '=';
  }
  return out;
}

std::string Blob(const std::string& type, const json& value) {
  const std::vector<uint8_t> bytes = LuaBehaviour::FieldBlob::Encode(type, value);
  return {bytes.begin(), bytes.end()};
}

// Message bytes of the pb test types, encoded by the module itself; the first byte picks the
// type in the decode target's list.
void PbSeeds() {
  Lua::State state;
  state.AddBuildin("pb", &luaopen_pb);
  // The script reads this global as it runs, so it has to be set before DoString, just as the
  // module has to be registered before require.
  state.Global("DESCRIPTORS", Read(gFixtures / "main.pb"));
  // The leading byte is a zero-based place in the type list of pb_decode_fuzz.cpp, which takes it
  // modulo 10 and adds 1: byte 7 picks the eighth name, test.p2.Login. Reordering that list would
  // make these seeds decode as other types. Places 6 and 9, test.p3.Presence and
  // test.common.Point, have no seed here.
  auto seeds = state.DoString(R"lua(
    local pb = require("pb")
    assert(pb.load(DESCRIPTORS))
    local point = {x = 3, y = -4}
    return string.char(0) .. pb.encode("test.p3.Scalars", {i32 = -7, i64 = 1 << 40, u32 = 9, u64 = -1, s32 = -3,
             s64 = -5, f32 = 6, f64 = 7, sf32 = -8, sf64 = -9, fl = 1.5, db = 2.25, b = true, str = "hé",
             raw = "\0\1", color = "BLUE"}),
      string.char(1) .. pb.encode("test.p3.Repeated", {i32 = {1, -2}, str = {"a", "b"}, color = {"RED", 2},
             points = {point, point}, packed_s32 = {-1, 1}, unpacked_f64 = {5, 6}}),
      string.char(2) .. pb.encode("test.p3.Maps", {by_name = {a = 1}, by_id = {[2] = "b"}, points = {[3] = point},
             colors = {[4] = "GREEN"}, flags = {[true] = "x"}, nodes = {n = {name = "leaf"}}}),
      string.char(3) .. pb.encode("test.p3.Node", {name = "root", child = {name = "c", at = point},
             children = {{name = "d"}}}),
      string.char(4) .. pb.encode("test.p3.Tree", {name = "t", branches = {left = {name = "l"}}}),
      string.char(5) .. pb.encode("test.p3.Choice", {tag = "x", point = point}),
      string.char(7) .. pb.encode("test.p2.Login", {account = "me", uid = 42, level = "HIGH", history = {"LOW"},
             spawn = point, inner = {code = 1, note = "n"}, blob = "b"}),
      string.char(8) .. pb.encode("test.p2.Batch", {logins = {{account = "a", uid = 1}}, inners = {k = {code = 2}}})
  )lua");
  for (const Lua::Value& seed : seeds) Seed("pb_decode", seed.As<std::string>());
}

// A server frame (its length, then the flag and payload) of the given records.
std::string ServerFrame(bool gzip, const std::vector<std::pair<std::string, std::string>>& records) {
  // Writes the highest byte first, so 1000 becomes 0, 0, 3, 232.
  auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
  std::string packet = be32(3);
  // A record's length leaves out its own four bytes and counts a four-byte number, a two-byte name
  // length, the name and the body. For "login" with a two-byte body that is 6 + 5 + 2 = 13, and
  // the record takes 17 bytes.
  for (const auto& [name, body] : records)
    packet += be32(uint32_t(6 + name.size() + body.size())) + be32(7) + char(name.size() >> 8) + char(name.size()) + name + body;
  const std::string payload = gzip ? Halvorn::Util::Zip(packet) : packet;
  // The frame length counts the flag byte and the payload as sent, after any compression, but not
  // itself. The plain frame with "login" and "echo" has a 40-byte packet, so its length says 41
  // and the frame takes 45 bytes.
  return be32(uint32_t(1 + payload.size())) + char(gzip ? 1 : 0) + payload;
}

// The targets of the network, SDK, UI and media parsers.
void NewerSeeds() {
  const std::string stream = ServerFrame(false, {{"login", "\x08\x01"}, {"echo", "hello"}}) + ServerFrame(true, {{"three.1", "v1"}});
  // The prefix asks the target for three split points with steps 5, 17 and 2, so the stream is cut
  // at 5, 22 and 24: after the flag byte, inside the name "login", and right after that name.
  Seed("socket_frames", std::string("\x03\x05\x11\x02", 4) + stream);
  // A zero first byte means no split points, so the stream is fed in one piece.
  Seed("socket_frames", std::string(1, '\0') + ServerFrame(true, {{"big", std::string(3000, 'b')}}));
  // The lengths 7 and 10 are spelled out because the second literal starts with a zero byte and
  // would otherwise become an empty string.
  Seed("byte_buffer", std::string("\x07\x07\x03\x04\x05\x06\x08", 7) + std::string("\0\x04name\0\0\0\x07", 10) + "0123456789abcdef");

  Seed("gate_answer", R"({"isWhiteDevice":true,"UpdateType":2,"target":"1.4.7","preDownload":"1.5.0"})");
  Seed("gate_answer", R"({"UpdateType":0,"target":"1.0.0","preDownload":"","country":"SG"})");
  Seed("gate_answer", R"({"UpdateType":1,"target":"2.0.0"})");
  Seed("config_json", Read(gSource / "sample/packaged/config.json"));
  Seed("config_json", R"({"Production": {"Gate": "https://g.invalid", "BackupGates": ["a:443:x", "b:8080:y"], "IsPreRelease": "true"}})");
  Seed("host_config", SampleFile("Assets/BundleResources/SDKConfig/host_config.txt"));
  Seed("dynamic_list", "dynamicres/a=0123456789abcdef0123456789abcdef=12\ndynamicres/b=fedcba9876543210fedcba9876543210=7\n");
  Seed("loading_tips", Read(gSource / "sample/packaged/configI18nLoadingtips"));
  // One full row, one with only an id, and a number where a row belongs.
  Seed("loading_tips", R"([{"id":"a","n":3,"en":"x"},{"id":"b"},7])");

  // The target hands each text to the listener, the login info and the model alike, so the shapes
  // are mixed: "data" is an array, an object or absent.
  Seed("sdk_answers", R"({"code":"20000","event_name":"onHalvSkuSuccess","message":"","data":[{"sku":"gem"}]})");
  Seed("sdk_answers", R"({"code":"40001","event_name":"onHalvPaySuccess","message":"x","data":{"order_id":"o1"}})");
  Seed("sdk_answers", R"({"luaFun":"OnLogin","data":{"account_id":77,"token":"t"}})");
  Seed("sdk_answers", R"({"code":"20000","event_name":"onHalvReceiveIDFA","idfa":"i"})");
  Seed("channel_file", Read(gSource / "sample/packaged/channel.csc"));
  Seed("avatar_image", Base64(SampleFile("Assets/BundleResources/ui/icons/coin.png")));
  Seed("avatar_image", Base64(Png(2, 2)));
  // Both seeds must be whole JSON objects; this tail supplies the members after "pz" and the
  // closing brace for the first one.
  const std::string tail = R"("circle1Collisions":[1],"circle2Collisions":[],"collisionFrames":[1],"bottomFrame":-1,)"
                           R"("score":5,"scoreAreaIndex":1,"scoreAreaFrame":2})";
  Seed("trajectories", R"({"px":[1,2,3],"py":[4,5,6],"pz":[0,0,0],)" + tail);
  Seed("trajectories", R"({"px":[],"py":[],"pz":[],"circle1Collisions":[],"circle2Collisions":[],"collisionFrames":[],)"
                       R"("bottomFrame":-1,"score":0,"scoreAreaIndex":0,"scoreAreaFrame":-1})");

  Seed("ui_package", SampleFile("Assets/BundleResources/UIPackages/HotUpdate/HotUpdate.fui"));
  Seed("ui_package", SampleFile("Assets/BundleResources/ui/services/Services.fui"));
  Seed("soundbank_info", SampleFile("Assets/BundleResources/WwiseBundles/Infos/SoundbanksInfo.json"));
  Seed("rich_text", "[b]bold[/b] [color=#ff0000]red[/color] [size=+2]up[/size] [size=30]x[/size] [url=u]link[/url] \\[not]");
  Seed("rich_text", "[size=-5][i][u]a[/u][/i][/size][unknown=1]");
  // The first byte holds the options: 5 has bit 4 set, which turns the bracket flip on, and 5 % 3
  // selects number style 2. The next seed's 2 keeps that style with the flip off.
  Seed("rtl_text", std::string(1, '\x05') + "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 (123) abc \xd9\x84\xd8\xa7\n\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85");
  Seed("rtl_text", std::string(1, '\x02') + "Hello \xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a [1] 45.6%");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: fuzz_seeds OUT SOURCE_ROOT PB_FIXTURES\n";
    return 2;
  }
  gOut = argv[1];
  gSource = argv[2];
  gFixtures = argv[3];
  // Everything under the output folder is deleted, so it must hold nothing but seeds. This has to
  // come before the first Seed call, and a read that fails later leaves a partly filled corpus.
  fs::remove_all(gOut);

  const std::string bundle = Bundle();
  Seed("bundle_reader", std::string(1, '\0') + bundle);
  // The structured form: kind, meta and data of each entry, each piece after its length byte.
  Seed("bundle_reader", std::string("\1\0\5hello", 8) + "\x06\x19{\"type\":\"T\",\"data\":[1]}\0");
  // The offset is computed from the bundle's name, and that many zero bytes stand before the
  // bundle.
  Seed("bundle_file", std::string(Halvorn::Util::Offset("ui/icons"), '\0') + bundle);

  Seed("field_blob", Blob("int", -42));
  Seed("field_blob", Blob("string", "title"));
  Seed("field_blob", Blob("lua", "{1, 2, x = 'y'}"));
  Seed("field_blob", Blob("bool", true));
  Seed("field_blob", Blob("float", 2.5));
  Seed("field_blob", Blob("GameObject", 2));
  Seed("field_blob", Blob("int[]", json::array({1, 2, 3})));
  Seed("field_blob", Blob("string[]", json::array({"a", "bc"})));
  Seed("field_blob", Blob("lua[]", json::array({"1 + 1", "nil"})));
  Seed("field_blob", Blob("GameObject[]", json::array({1, nullptr, 2})));

  Seed("field_declarations", "local M = {}\n--[===[\n  int count = 3;\n  string title\n  float speed = 1.5;\n"
                             "  Engine.GameObject[] targets;\n  lua config = { a = 1 }\n  bool[] flags\n]===]\nreturn M\n");
  // The same block syntax with CRLF line ends, no indentation and no Lua code around it.
  Seed("field_declarations", "--[===[\r\nTransform anchor\r\nstring[] names = {\"a\"};\r\n]===]");

  const std::vector<Halvorn::FileVersion> versions = {
      {"lua/main.lua", "", "0123456789abcdef0123456789abcdef", 1234},
      {"bundles/ui/icons", "", "fedcba9876543210fedcba9876543210", 99}};
  // The same list as plain text and as Write stores it, since the target picks its reader by the
  // gzip bytes 0x1f 0x8b.
  Seed("version_list", Halvorn::FileVersionList::ToText(versions));
  Seed("version_list", Halvorn::FileVersionList::Write(versions));
  // Line shapes off the usual form: spaces around the size, an empty line, a line without '=', and
  // one whose MD5 and size are neither.
  Seed("version_list", "a=0123456789abcdef0123456789abcdef= 7 \n\nbroken line\nb=x=y\n");
  Seed("version_text", "1.4.7");
  Seed("version_text", " 2.10.3\n");
  Seed("version_text", "3.0");

  Seed("bundle_name_map", R"({"ui/icons": "ui_icons", "prefabs": "prefabs", "texts/welcome.txt": "texts"})");
  Seed("bundle_name_map", R"({"lua/game/main.lua": "game/main", "lua/init.lua": "init/init"})");
  Seed("packing_rules", SampleFile("Assets/BundleResources/confs/bundle.txt"));

  Seed("composite_format", "{0} {1:X} {2:F2} {3,8:E3} {4,-6}|{5} {6} {7:G} {8:x2}");
  Seed("composite_format", "{{{0:#,##0.00;(#,##0.00);zero}}} {2:P1} {1:N0} {0:D9} {2:R} {2:0.###e+0}");

  Seed("byte_transforms", Lua::Wrap("{\"cmd\":\"login\",\"ok\":true}", 7));
  Seed("byte_transforms", "ui/icons");

  // The three seeds match the target's three calls: gzip, a bare zlib stream, and a zlib stream in
  // Base64.
  Seed("gunzip", Halvorn::Util::Zip(SampleFile("Assets/BundleResources/confs/bundle.txt")));
  Seed("gunzip", Zlib("a crash report\nline two\n"));
  Seed("gunzip", Base64(Zlib("a report in base64")));

  Seed("png_texture", SampleFile("Assets/BundleResources/ui/icons/coin.png"));
  Seed("png_texture", SampleFile("Assets/BundleResources/ui/icons/shield.png"));
  // Width and height differ, so mixing them up would change the image.
  Seed("png_texture", Png(3, 2));

  Seed("template", SampleFile("Assets/BundleResources/prefabs/house.prefab"));
  Seed("template", R"({"name":"Hero","active":false,"layer":5,"tag":"Player","transform":{"rotation":[0,90,0],)"
                   R"("scale":[2,2,2]},"components":[{"type":"BoxCollider2D","enabled":true}],"children":[]})");

  PbSeeds();
  for (const char* set : {"main.pb", "common_v2.pb", "proto2_alone.pb", "extra_then_dupe.pb"})
    Seed("pb_load", Read(gFixtures / set));

  Seed("cjson", R"({"a":[1,2.5,-3e2,true,false,null],"b":{"c":"\u00e9\n"},"d":""})");
  Seed("cjson", "[[[]],{},\"x\"]");
  NewerSeeds();
  return 0;
}
