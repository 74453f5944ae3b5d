// gzip, zlib and Base64, checked against the system's gzip tool and zlib itself.
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <sstream>

#include "core/Util.h"
#include "core/test/util_test_dir.h"

// The largest single allocation the test binary made, to see what a decoder asks for up front.
namespace {
std::atomic<size_t> g_largestAllocation{0};
}
namespace {
void* Allocate(size_t size) noexcept {
  size_t seen = g_largestAllocation.load(std::memory_order_relaxed);
  while (size > seen && !g_largestAllocation.compare_exchange_weak(seen, size)) {
  }
  return std::malloc(size ? size : 1);
}
}  // namespace
// Every plain form, so each allocation is freed by its own kind (the sanitizers check that).
void* operator new(size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace Halvorn {
namespace {

using TestSupport::FreshDir;
using TestSupport::ReadRaw;
using TestSupport::Shell;
using TestSupport::WriteRaw;

std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(rng() % 7 == 0 ? rng() : 'a' + rng() % 4);  // compressible, not trivial
  return s;
}

std::string ZlibCompress(const std::string& in) {
  uLongf size = compressBound(static_cast<uLong>(in.size()));
  std::string out(size, '\0');
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(in.data()),
                      static_cast<uLong>(in.size()), 6),
            Z_OK);
  out.resize(size);
  return out;
}

TEST(UtilGzip, OurOutputReadsWithSystemGzip) {
  std::string dir = FreshDir();
  for (size_t size : {size_t{0}, size_t{1}, size_t{4096}, size_t{300000}}) {
    std::string plain = RandomBytes(size, static_cast<unsigned>(size));
    std::string gz = dir + "/ours.gz";
    WriteRaw(gz, Util::Zip(plain));
    ASSERT_EQ(Shell("gzip -dc '" + gz + "' > '" + dir + "/plain'"), 0) << size;
    EXPECT_EQ(ReadRaw(dir + "/plain"), plain) << size;
  }
}

TEST(UtilGzip, FilesFromSystemGzipReadWithOurs) {
  std::string dir = FreshDir();
  std::string plain = "{\"list\": [1, 2, 3]}\n" + RandomBytes(100000, 3);
  WriteRaw(dir + "/list.txt", plain);
  ASSERT_EQ(Shell("gzip -9 -k '" + dir + "/list.txt'"), 0);
  std::string gz = ReadRaw(dir + "/list.txt.gz");
  EXPECT_EQ(Util::Unzip(gz), plain);
  EXPECT_EQ(Util::UnzipBytes(gz), plain);
  // Two members one after another, as `cat a.gz b.gz` makes, read as one text like gzip -d does.
  EXPECT_EQ(Util::Unzip(gz + Util::Zip("tail")), plain + "tail");
}

TEST(UtilGzip, EmptyTextRoundTripsAndNoBytesGiveEmptyText) {
  std::string gz = Util::Zip("");
  EXPECT_GE(gz.size(), 18u);  // header and trailer of a real stream
  EXPECT_EQ(Util::Unzip(gz), "");
  EXPECT_EQ(Util::Unzip(""), "");
}

TEST(UtilGzip, CompressesLikeZlibAtLevelSix) {
  std::string plain = RandomBytes(200000, 11);
  std::string ours = Util::Zip(plain);
  // A standard gzip member (magic, deflate) that zlib reads back, about as small as zlib's level 6.
  ASSERT_GE(ours.size(), 18u);
  EXPECT_EQ(static_cast<unsigned char>(ours[0]), 0x1f);
  EXPECT_EQ(static_cast<unsigned char>(ours[1]), 0x8b);
  EXPECT_EQ(ours[2], 8);
  z_stream zs{};
  ASSERT_EQ(inflateInit2(&zs, 15 + 16), Z_OK);
  std::string back(plain.size(), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(ours.data());
  zs.avail_in = static_cast<uInt>(ours.size());
  zs.next_out = reinterpret_cast<Bytef*>(back.data());
  zs.avail_out = static_cast<uInt>(back.size());
  EXPECT_EQ(inflate(&zs, Z_FINISH), Z_STREAM_END);
  inflateEnd(&zs);
  EXPECT_EQ(back, plain);
  const std::string zlib6 = ZlibCompress(plain);
  EXPECT_LT(ours.size(), zlib6.size() * 105 / 100);
}

TEST(UtilGzip, HighlyCompressibleAndMultiMemberStreamsReadWhole) {
  // A ratio far above what a stream's own size claim is trusted for, and members back to back.
  const std::string zeros(8u << 20, '\0');
  const std::string gz = Util::Zip(zeros);
  ASSERT_LT(gz.size() * 100, zeros.size());
  EXPECT_EQ(Util::Unzip(gz), zeros);
  EXPECT_EQ(Util::UnzipBytes(gz + gz), zeros + zeros);
}

TEST(UtilGzip, CorruptDataRaises) {
  std::string gz = Util::Zip(RandomBytes(5000, 5));
  std::string badCrc = gz;
  badCrc[badCrc.size() - 6] ^= 0x01;
  std::string badLength = gz;
  badLength[badLength.size() - 1] ^= 0x01;
  std::string badBody = gz;
  badBody[gz.size() / 2] ^= 0x55;
  const std::string cases[] = {"not gzip at all", gz.substr(0, gz.size() / 2), gz.substr(0, gz.size() - 1),
                               badCrc, badLength, badBody, gz + "junk"};
  for (const auto& c : cases) {
    EXPECT_THROW(Util::Unzip(c), std::runtime_error) << c.size();
    EXPECT_THROW(Util::UnzipBytes(c), std::runtime_error) << c.size();
  }
}

// The length trailer is the stream's own claim: a small stream claiming 4 GiB must not get a
// buffer anywhere near that before it fails its checks.
TEST(UtilGzip, TheLengthTrailerDoesNotSizeTheFirstBuffer) {
  std::string gz = Util::Zip(RandomBytes(1 << 20, 9));
  for (int i = 1; i <= 4; ++i) gz[gz.size() - i] = '\xff';
  g_largestAllocation = 0;
  EXPECT_THROW(Util::Unzip(gz), std::runtime_error);
  EXPECT_LT(g_largestAllocation.load(), size_t{64} << 20);
  // An honest stream still reads whole, growing past its first buffer when it compresses well.
  const std::string big(8 << 20, 'z');
  EXPECT_EQ(Util::Unzip(Util::Zip(big)), big);
}

TEST(UtilZlib, DecompressToStringReadsZlibStreams) {
  std::string plain = "report text, " + RandomBytes(20000, 8);
  EXPECT_EQ(Util::DecompressToString(ZlibCompress(plain)), plain);
  EXPECT_EQ(Util::DecompressToString(ZlibCompress("")), "");
}

TEST(UtilZlib, DecompressToStringChecksTheChecksum) {
  std::string z = ZlibCompress("a report that must not come back damaged");
  std::string badAdler = z;
  badAdler.back() ^= 0x01;
  const std::string cases[] = {badAdler, z.substr(0, z.size() - 2), "", "xx"};
  for (const auto& c : cases) EXPECT_THROW(Util::DecompressToString(c), std::runtime_error) << c.size();
}

TEST(UtilBase64, DecodesStandardText) {
  struct Case {
    std::string in, out;
  } cases[] = {{"", ""},          {"QQ==", "A"},         {"QUI=", "AB"},           {"QUJD", "ABC"},
               {"Q U\nJD", "ABC"}, {"/+8=", "\xff\xef"}, {"AAEC", std::string("\x00\x01\x02", 3)}};
  for (const auto& c : cases) EXPECT_EQ(Util::FromBase64String(c.in), c.out) << c.in;
}

TEST(UtilBase64, RejectsMalformedText) {
  for (const char* bad : {"Q", "QQ=", "Q===", "QQ=A", "QQ==QQ==", "QU*D", "-_8="})
    EXPECT_THROW(Util::FromBase64String(bad), std::runtime_error) << bad;
}

TEST(UtilBase64, DecodeReportIsBase64ThenZlib) {
  std::string plain = "crash report \xe4\xb8\xad";
  std::string z = ZlibCompress(plain);
  // Encode with the system tool so the test does not lean on our own decoder's mirror.
  std::string dir = FreshDir();
  WriteRaw(dir + "/z", z);
  ASSERT_EQ(Shell("base64 -w0 '" + dir + "/z' > '" + dir + "/z.b64'"), 0);
  EXPECT_EQ(Util::DecodeReport(ReadRaw(dir + "/z.b64")), plain);
}

TEST(UtilCopyTo, CopiesEverythingAcrossBufferBoundaries) {
  for (size_t size : {size_t{0}, size_t{4095}, size_t{4096}, size_t{4097}, size_t{50000}}) {
    std::string data = RandomBytes(size, 2);
    std::istringstream src(data);
    std::ostringstream dest;
    Util::CopyTo(src, dest);
    EXPECT_EQ(dest.str(), data) << size;
  }
}

}  // namespace
}  // namespace Halvorn
