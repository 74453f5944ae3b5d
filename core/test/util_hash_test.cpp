// MD5 texts, the MD5 name cache, the bundle load offset and the byte-transform wrappers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <limits>

#include "core/Util.h"
#include "core/test/util_test_dir.h"
#include "platform/engine/BundleFormat.h"
#include "platform/lua/NativeBytes.h"

namespace Halvorn {
namespace {

using TestSupport::FreshDir;
using TestSupport::WriteRaw;

// Digests, the load offset of a bundle and the byte transforms are checked against independent
// results: published digests, the system's md5sum, and a hash recomputed in the test. The offset
// tests build on each other's rules. A name is reduced to its stem, the stem is passed through
// Escape and hashed, and the remainder by its length is the offset. NameBytes supplies exactly
// that many bytes to put before a bundle, which is why the last offset test can open a padded file
// at Util::Offset.
std::string SystemMd5(const std::string& path) {
  std::string cmd = "md5sum '" + path + "'";
  FILE* p = popen(cmd.c_str(), "r");
  char buf[64] = {};
  size_t n = fread(buf, 1, 32, p);
  pclose(p);
  return std::string(buf, n);
}

TEST(UtilMd5, KnownDigestsInLowerCase) {
  // RFC 1321 test suite.
  EXPECT_EQ(Util::md5(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Util::md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Util::md5ForBytes("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
}

TEST(UtilMd5, FileDigestEqualsMd5sum) {
  std::string dir = FreshDir();
  // The three-byte case needs its length because it starts with a zero byte. The large case has 3
  // * 1048576 + 3 = 3145731 bytes, and its different ending would expose a digest that stops
  // early.
  const std::pair<const char*, std::string> files[] = {
      {"empty", ""}, {"small", "hello"}, {"binary", std::string("\x00\xff\x10", 3)}, {"large", std::string(3 << 20, 'q') + "end"}};
  for (const auto& [name, bytes] : files) {
    std::string path = dir + "/" + name;
    WriteRaw(path, bytes);
    EXPECT_EQ(Util::md5file(path), SystemMd5(path)) << name;
    EXPECT_EQ(Util::md5file(path), Util::md5ForBytes(bytes)) << name;
  }
  EXPECT_EQ(Util::md5file(dir + "/empty"), Util::md5(""));
}

TEST(UtilMd5, FileFailureCarriesTheMessage) {
  std::string dir = FreshDir();
  for (const std::string& path : {dir + "/missing", dir}) {
    try {
      Util::md5file(path);
      ADD_FAILURE() << path;
    } catch (const std::runtime_error& e) {
      // rfind with position 0 can match only at the start, so this tests for a prefix. The rest of
      // the message depends on the system.
      EXPECT_EQ(std::string(e.what()).rfind("md5file() fail, error:", 0), 0u) << e.what();
    }
  }
}

TEST(UtilMd5, IfPresentReadsNoRegularFileAsAbsent) {
  std::string dir = FreshDir();
  WriteRaw(dir + "/file", "hello");
  EXPECT_EQ(Util::md5fileIfPresent(dir + "/file"), Util::md5("hello"));
  // A path below a regular file fails with a different system error than a missing name, yet both
  // count as absent, and so does a folder.
  for (const std::string& path : {dir + "/missing", dir + "/file/below", dir})
    EXPECT_EQ(Util::md5fileIfPresent(path), std::nullopt) << path;
  if (::geteuid() != 0) {  // root reads anything
    ::chmod((dir + "/file").c_str(), 0);
    // A file that exists but cannot be opened is an error and must not be mistaken for an absent
    // one.
    EXPECT_THROW(Util::md5fileIfPresent(dir + "/file"), std::runtime_error);
  }
}

TEST(UtilMd5Path, CachesBothWays) {
  const std::string path = "lgame/ui/md5path_cache_case.lua";
  // The cache is static and other tests in the process may have filled it, so only the growth is
  // checked. The path must be one that no other test uses, or the growth would be 0.
  size_t before = Util::cachedMD5.size();
  std::string h = Util::MD5Path(path);
  EXPECT_EQ(h, Util::md5(path));
  EXPECT_EQ(Util::MD5Path(path), h);
  EXPECT_EQ(Util::cachedMD5.size(), before + 1);  // stored once
  EXPECT_EQ(Util::MD5ToPath(h), path);
  // Not lower-cased: a differently spelled text is another entry.
  EXPECT_NE(Util::MD5Path("LGAME/ui/md5path_cache_case.lua"), h);
  // Plain md5 does not fill the cache, so this digest has no path and MD5ToPath hands it back
  // unchanged.
  const std::string unknown = Util::md5("never stored through MD5Path");
  EXPECT_EQ(Util::MD5ToPath(unknown), unknown);
}

TEST(UtilOffset, DependsOnlyOnTheStem) {
  struct Case {
    const char* name;
    const char* sameAs;
  } cases[] = {
      {"a/b/ui_main.bundle", "ui_main"},
      {"ui_main.bundle", "ui_main"},
      {"dir.with.dots/ui_main", "ui_main"},
      {"ui_main.tar.gz", "ui_main.tar"},
      {"lgame/\xc3\xa9t\xc3\xa9.ab", "?t?"},     // each non-ASCII character is one "?"
      {"x/\xe6\x97\xa5\xe6\x9c\xac", "??"},
      {"x/\xf0\x9f\x98\x80z", "?z"},
  };
  // Comparing two offsets keeps the table free of fixed numbers. The "?" count follows characters
  // and not bytes: é has two bytes and the emoji four, and either becomes a single "?".
  for (const auto& c : cases) EXPECT_EQ(Util::Offset(c.name), Util::Offset(c.sameAs)) << c.name;
}

// The offset is a remainder by the stem's length, which is undefined for length 0, so these names
// need a result of their own.
TEST(UtilOffset, EmptyStemsGiveZero) {
  for (const char* name : {"", "a/b/", ".bundle", "dir/.ext"}) EXPECT_EQ(Util::Offset(name), 0) << name;
}

TEST(UtilOffset, IsTheHashRemainderOfTheEscapedStem) {
  for (const char* name : {"a", "ui_main", "lgame/common", "prefabs/worldmap", "confs", "Android",
                           "a_very_long_bundle_name_that_keeps_going_and_going"}) {
    std::string stem = std::string(name).substr(std::string(name).find_last_of('/') + 1);
    std::string e = Util::Escape(stem);
    // The hash is widened to 64 bits before its sign is dropped, because the negative of the
    // smallest 32-bit value does not fit in 32 bits.
    int64_t h = Util::ComputeHash(e);
    int32_t expected = static_cast<int32_t>((h < 0 ? -h : h) % static_cast<int64_t>(e.size()));
    EXPECT_EQ(Util::Offset(name), expected) << name;
    // A remainder is always below its divisor, so a one-letter stem such as "a" can only give 0
    // and gets no bytes in front.
    EXPECT_LT(Util::Offset(name), static_cast<int32_t>(stem.size()));
    EXPECT_EQ(Util::NameBytes(name), e.substr(0, static_cast<size_t>(expected)));
  }
}

TEST(UtilComputeHash, FnvOneAThenFinish) {
  // Recomputed step by step from FNV-1a 32 (basis 2166136261, prime 16777619).
  auto reference = [](std::string_view s) {
    uint32_t h = 2166136261u;
    // The bytes are taken as unsigned; a signed char of 0x80 or more would spread its sign bit
    // over the upper bits of the hash.
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    int32_t v = static_cast<int32_t>(h);
    // Shift and addition are done unsigned, where they wrap; the same steps on a signed value
    // could overflow. The right shifts below stay signed on purpose of the result: a negative v is
    // filled with ones, and an unsigned shift would give another hash.
    auto add = [&](int n) { v = static_cast<int32_t>(static_cast<uint32_t>(v) + (static_cast<uint32_t>(v) << n)); };
    add(13);
    v ^= v >> 7;
    add(3);
    v ^= v >> 17;
    add(5);
    return v;
  };
  for (std::string_view s : {"", "a", "foobar", "\xff\x00\x80"}) EXPECT_EQ(Util::ComputeHash(s), reference(s)) << s;
  EXPECT_NE(Util::ComputeHash("a"), Util::ComputeHash("b"));
}

TEST(UtilOffset, APaddedBundleOpensAtItsOffset) {
  std::string dir = FreshDir();
  const std::string names[] = {"ui/ui_main_fui", "lgame/common", "prefabs/worldmap"};
  for (const auto& name : names) {
    std::string error;
    auto body = Engine::BundleFormat::Write(name, {{"hello", Engine::BundleFormat::AssetKind::Text, "", "world"}}, error);
    ASSERT_TRUE(body) << error;
    // The bundle names contain "/", so the files are named by their index in the array, 0 to 2.
    std::string path = dir + "/" + std::to_string(&name - names);
    WriteRaw(path, Util::NameBytes(name) + *body);
    std::string file = TestSupport::ReadRaw(path);
    const auto offset = static_cast<size_t>(Util::Offset(name));
    auto index = Engine::BundleFormat::Read(std::string_view(file).substr(offset), error);
    ASSERT_TRUE(index) << name << ": " << error;
    EXPECT_EQ(index->bundleName, name);
    if (offset > 0) {
      // Starting one byte too early must fail, which shows that the reader does not search for the
      // header itself. At offset 0 there is no earlier byte, and the subtraction would wrap.
      EXPECT_FALSE(Engine::BundleFormat::Read(std::string_view(file).substr(offset - 1), error)) << name;
    }
  }
}

TEST(UtilByteTransforms, WrappersPassThroughTheNativeRoutines) {
  EXPECT_EQ(Util::Escape(""), "");
  EXPECT_EQ(Util::Strip(""), "");
  // Offset and NameBytes are built on this transform, so a change to its output would also move
  // the places where existing bundles are opened.
  EXPECT_EQ(Util::Escape("ab"), std::string("\x52\x0C", 2));
  EXPECT_EQ(Util::Strip(Lua::Wrap("server payload", 42)), "server payload");
  // Not a wrapping: the routine reports nothing and the input comes back unchanged.
  EXPECT_EQ(Util::Strip("plain payload"), "plain payload");
}

}  // namespace
}  // namespace Halvorn
