// gzip and zlib codecs, Base64 decoding and stream copying. Whole-buffer gzip goes through
// libdeflate (same format, much faster); zlib streams the rest and the cases libdeflate cannot
// size in advance.
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <istream>
#include <limits>
#include <optional>
#include <ostream>
#include <stdexcept>

#include "core/Util.h"

namespace Halvorn {
namespace {

// A decompressed result larger than this is refused rather than exhausting memory.
constexpr size_t kMaxInflated = size_t{1} << 30;
constexpr uInt kMaxChunk = std::numeric_limits<uInt>::max();

enum class Wrapper { Gzip, Zlib };

[[noreturn]] void Corrupt(const char* codec, const z_stream& zs, const char* what) {
  std::string msg = std::string(codec) + ": invalid data (" + (zs.msg ? zs.msg : what) + ")";
  throw std::runtime_error(msg);
}

std::string CapText(size_t cap) { return cap == kMaxInflated ? "1 GiB" : std::to_string(cap) + " bytes"; }

// Output beyond `cap` bytes is refused.
std::string Inflate(std::string_view in, Wrapper wrapper, size_t cap = kMaxInflated) {
  const char* codec = wrapper == Wrapper::Gzip ? "gzip" : "zlib";
  z_stream zs{};
  if (inflateInit2(&zs, wrapper == Wrapper::Gzip ? 15 + 16 : 15) != Z_OK) throw std::runtime_error("inflate init failed");
  struct End {
    z_stream* zs;
    ~End() { inflateEnd(zs); }
  } end{&zs};

  // Grows from a small start as output arrives: a size claimed by the stream is not trusted here.
  // One byte of room past the cap lets a stream of exactly `cap` bytes show its end.
  cap = std::min(cap, kMaxInflated);
  const size_t limit = cap + 1;
  std::string out;
  out.resize(std::clamp<size_t>(in.size() * 4, std::min<size_t>(4096, limit), limit));
  size_t produced = 0;
  size_t consumed = 0;
  for (;;) {
    if (produced > cap || (produced == out.size() && out.size() == limit))
      throw std::runtime_error(std::string(codec) + ": data inflates beyond " + CapText(cap));
    if (produced == out.size()) out.resize(std::min(out.size() * 2, limit));
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data() + consumed));
    zs.avail_in = static_cast<uInt>(std::min<size_t>(in.size() - consumed, kMaxChunk));
    zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
    zs.avail_out = static_cast<uInt>(std::min<size_t>(out.size() - produced, kMaxChunk));
    const uInt availIn = zs.avail_in, availOut = zs.avail_out;
    int rc = inflate(&zs, Z_NO_FLUSH);
    consumed += availIn - zs.avail_in;
    produced += availOut - zs.avail_out;
    if (produced > cap) throw std::runtime_error(std::string(codec) + ": data inflates beyond " + CapText(cap));
    if (rc == Z_STREAM_END) {
      if (consumed == in.size()) break;
      // gzip files may hold several members one after another; anything else is an error.
      if (wrapper == Wrapper::Gzip && in.size() - consumed >= 2 && static_cast<unsigned char>(in[consumed]) == 0x1f &&
          static_cast<unsigned char>(in[consumed + 1]) == 0x8b) {
        inflateReset(&zs);
        continue;
      }
      Corrupt(codec, zs, "trailing bytes after the stream");
    }
    if (rc == Z_BUF_ERROR && consumed == in.size() && zs.avail_out > 0) Corrupt(codec, zs, "truncated stream");
    if (rc != Z_OK && rc != Z_BUF_ERROR) Corrupt(codec, zs, "bad stream");
  }
  out.resize(produced);
  return out;
}

// libdeflate's whole-buffer codecs, one set per thread: they are not shared between threads and
// cost a few hundred KiB to make.
class DeflateCodecs {
 public:
  ~DeflateCodecs() {
    if (gzip_) libdeflate_free_compressor(gzip_);
    if (inflater_) libdeflate_free_decompressor(inflater_);
  }
  libdeflate_compressor* Gzip() {
    if (!gzip_ && !(gzip_ = libdeflate_alloc_compressor(6))) throw std::bad_alloc();
    return gzip_;
  }
  libdeflate_decompressor* Inflater() {
    if (!inflater_ && !(inflater_ = libdeflate_alloc_decompressor())) throw std::bad_alloc();
    return inflater_;
  }
  static DeflateCodecs& ThisThread() {
    thread_local DeflateCodecs codecs;
    return codecs;
  }

 private:
  libdeflate_compressor* gzip_ = nullptr;
  libdeflate_decompressor* inflater_ = nullptr;
};

// A gzip stream ends with its length modulo 2^32. When that claim is no larger than kTrustedRatio
// times the input (or 1 MiB), one member is inflated by libdeflate in one pass into a buffer of
// exactly that size; so a stream that lies about its size costs at most that much memory.
constexpr size_t kTrustedRatio = 32;

std::optional<std::string> GunzipWhole(std::string_view in, size_t cap) {
  if (in.size() < 18) return std::nullopt;
  const auto* t = reinterpret_cast<const unsigned char*>(in.data() + in.size() - 4);
  const size_t claimed = size_t{t[0]} | size_t{t[1]} << 8 | size_t{t[2]} << 16 | size_t{t[3]} << 24;
  if (claimed > cap || claimed > std::max(in.size() * kTrustedRatio, size_t{1} << 20)) return std::nullopt;
  std::string out(claimed, '\0');
  size_t inUsed = 0, outUsed = 0;
  const auto rc = libdeflate_gzip_decompress_ex(DeflateCodecs::ThisThread().Inflater(), in.data(), in.size(),
                                                out.data(), out.size(), &inUsed, &outUsed);
  // Several members, or a size that did not hold: zlib's streaming path decides (and names the fault).
  if (rc != LIBDEFLATE_SUCCESS || inUsed != in.size() || outUsed != claimed) return std::nullopt;
  return out;
}

int Base64Value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string Util::Zip(std::string_view bytes) {
  libdeflate_compressor* gzip = DeflateCodecs::ThisThread().Gzip();
  std::string out(libdeflate_gzip_compress_bound(gzip, bytes.size()), '\0');
  const size_t n = libdeflate_gzip_compress(gzip, bytes.data(), bytes.size(), out.data(), out.size());
  if (n == 0) throw std::runtime_error("gzip: deflate failed");
  out.resize(n);
  return out;
}

std::string Util::Unzip(std::string_view bytes) { return UnzipBytes(bytes); }

std::string Util::UnzipBytes(std::string_view bytes) { return UnzipBytes(bytes, kMaxInflated); }

std::string Util::UnzipBytes(std::string_view bytes, size_t maxSize) {
  if (bytes.empty()) return {};
  maxSize = std::min(maxSize, kMaxInflated);
  if (auto whole = GunzipWhole(bytes, maxSize)) return std::move(*whole);
  return Inflate(bytes, Wrapper::Gzip, maxSize);
}

std::string Util::DecompressToString(std::string_view compressedBytes) {
  return Inflate(compressedBytes, Wrapper::Zlib);
}

std::string Util::DecodeReport(std::string_view content) { return DecompressToString(FromBase64String(content)); }

std::string Util::FromBase64String(std::string_view str) {
  std::string out;
  out.reserve(str.size() / 4 * 3);
  uint32_t acc = 0;
  int bits = 0;
  size_t symbols = 0;
  size_t padding = 0;
  for (unsigned char c : str) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    ++symbols;
    if (c == '=') {
      ++padding;
      continue;
    }
    int v = Base64Value(c);
    if (v < 0 || padding > 0) throw std::runtime_error("Base64: invalid character in input");
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  if (symbols % 4 != 0 || padding > 2 || (padding > 0 && (symbols - padding) % 4 + padding != 4))
    throw std::runtime_error("Base64: invalid length or padding");
  return out;
}

void Util::CopyTo(std::istream& src, std::ostream& dest) {
  std::array<char, 4096> buffer;
  while (src) {
    src.read(buffer.data(), buffer.size());
    std::streamsize n = src.gcount();
    if (n <= 0) break;
    dest.write(buffer.data(), n);
  }
}

}  // namespace Halvorn
