// gzip and zlib codecs over zlib, Base64 decoding and stream copying.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <istream>
#include <limits>
#include <ostream>
#include <stdexcept>

#include "core/Util.h"

namespace Halvorn {
namespace {

// A decompressed result larger than this is refused rather than exhausting memory.
constexpr size_t kMaxInflated = size_t{1} << 30;
// zlib counts the bytes of one call in a uInt, which can be narrower than size_t, so the loops
// below feed larger buffers in pieces.
constexpr uInt kMaxChunk = std::numeric_limits<uInt>::max();

enum class Wrapper { Gzip, Zlib };

// Prefers zlib's own message and falls back to `what` when zlib left none.
[[noreturn]] void Corrupt(const char* codec, const z_stream& zs, const char* what) {
  std::string msg = std::string(codec) + ": invalid data (" + (zs.msg ? zs.msg : what) + ")";
  throw std::runtime_error(msg);
}

// Inflates the whole input into a growing string. Progress is kept as offsets, and the stream's
// pointers are set anew on each turn, because resizing `out` may move its buffer.
std::string Inflate(std::string_view in, Wrapper wrapper) {
  const char* codec = wrapper == Wrapper::Gzip ? "gzip" : "zlib";
  z_stream zs{};
  // 15 is the largest window; adding 16 makes zlib expect a gzip header and trailer instead of the
  // zlib ones.
  if (inflateInit2(&zs, wrapper == Wrapper::Gzip ? 15 + 16 : 15) != Z_OK) throw std::runtime_error("inflate init failed");
  // Frees zlib's state on every way out, including the throws below.
  struct End {
    z_stream* zs;
    ~End() { inflateEnd(zs); }
  } end{&zs};

  // First guess of the size: a gzip stream ends with its length modulo 2^32, which is exact for
  // one member under 4 GiB. It is the stream's own claim, so it may only shrink the small start;
  // the buffer grows from there as the data really inflates.
  size_t guess = in.size() * 4;
  // 18 bytes is the smallest gzip frame: a 10-byte header and an 8-byte trailer, whose last four
  // bytes hold the length, low byte first. For 10,000 bytes of input claiming 25,000, the guess
  // drops from 40,000 to 25,000.
  if (wrapper == Wrapper::Gzip && in.size() >= 18) {
    const auto* t = reinterpret_cast<const unsigned char*>(in.data() + in.size() - 4);
    guess = std::min(guess, size_t{t[0]} | size_t{t[1]} << 8 | size_t{t[2]} << 16 | size_t{t[3]} << 24);
  }
  std::string out;
  out.resize(std::clamp<size_t>(guess, 4096, kMaxInflated));
  size_t produced = 0;
  size_t consumed = 0;
  for (;;) {
    // A full buffer doubles up to the cap; one that is full at the cap with the stream still
    // unfinished is refused.
    if (produced == out.size()) {
      if (out.size() >= kMaxInflated) throw std::runtime_error(std::string(codec) + ": data inflates beyond 1 GiB");
      out.resize(std::min(out.size() * 2, kMaxInflated));
    }
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data() + consumed));
    zs.avail_in = static_cast<uInt>(std::min<size_t>(in.size() - consumed, kMaxChunk));
    zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
    zs.avail_out = static_cast<uInt>(std::min<size_t>(out.size() - produced, kMaxChunk));
    const uInt availIn = zs.avail_in, availOut = zs.avail_out;
    int rc = inflate(&zs, Z_NO_FLUSH);
    consumed += availIn - zs.avail_in;
    produced += availOut - zs.avail_out;
    if (rc == Z_STREAM_END) {
      if (consumed == in.size()) break;
      // gzip files may hold several members one after another; anything else is an error.
      if (wrapper == Wrapper::Gzip && in.size() - consumed >= 2 && static_cast<unsigned char>(in[consumed]) == 0x1f &&
          static_cast<unsigned char>(in[consumed + 1]) == 0x8b) {
        // The reset keeps the window setting, and `produced` is left alone, so the next member's
        // data is appended to the previous one's.
        inflateReset(&zs);
        continue;
      }
      Corrupt(codec, zs, "trailing bytes after the stream");
    }
    // Z_BUF_ERROR only means that no progress was possible. With the input used up and output room
    // left, the stream was cut short; otherwise the next turn supplies more room or input.
    if (rc == Z_BUF_ERROR && consumed == in.size() && zs.avail_out > 0) Corrupt(codec, zs, "truncated stream");
    if (rc != Z_OK && rc != Z_BUF_ERROR) Corrupt(codec, zs, "bad stream");
  }
  out.resize(produced);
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
  z_stream zs{};
  if (deflateInit2(&zs, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflate init failed");
  struct End {
    z_stream* zs;
    ~End() { deflateEnd(zs); }
  } end{&zs};
  // The bound covers compressing everything in one call; the loop can still grow the buffer if
  // input fed in pieces needs more.
  std::string out(deflateBound(&zs, static_cast<uLong>(bytes.size())), '\0');
  size_t consumed = 0;
  size_t produced = 0;
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    if (produced == out.size()) out.resize(out.size() * 2);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + consumed));
    zs.avail_in = static_cast<uInt>(std::min<size_t>(bytes.size() - consumed, kMaxChunk));
    zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
    zs.avail_out = static_cast<uInt>(std::min<size_t>(out.size() - produced, kMaxChunk));
    const uInt availIn = zs.avail_in, availOut = zs.avail_out;
    // Z_FINISH may be passed only with the last piece. Empty input finishes at once and still
    // yields a valid gzip stream.
    rc = deflate(&zs, consumed + availIn == bytes.size() ? Z_FINISH : Z_NO_FLUSH);
    consumed += availIn - zs.avail_in;
    produced += availOut - zs.avail_out;
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) throw std::runtime_error("gzip: deflate failed");
  }
  out.resize(produced);
  return out;
}

std::string Util::Unzip(std::string_view bytes) { return UnzipBytes(bytes); }

std::string Util::UnzipBytes(std::string_view bytes) {
  // Inflate would raise "truncated stream" for empty input, as DecompressToString does.
  if (bytes.empty()) return {};
  return Inflate(bytes, Wrapper::Gzip);
}

std::string Util::DecompressToString(std::string_view compressedBytes) {
  return Inflate(compressedBytes, Wrapper::Zlib);
}

std::string Util::DecodeReport(std::string_view content) { return DecompressToString(FromBase64String(content)); }

// Collects six bits per symbol and emits a byte whenever eight are ready. "TWFu" holds 19, 22, 5
// and 46, which give 4D 61 6E, "Man". Old bits shifted out of the top of `acc` have already been
// written.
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
    // Once a "=" has been seen, only more "=" or white space may follow.
    if (v < 0 || padding > 0) throw std::runtime_error("Base64: invalid character in input");
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  // Padding counts towards the multiple of four: "TQ==" gives "M", while a bare "TQ" is refused.
  // The bits left over in the last group are dropped unchecked, so "TR==" gives "M" too.
  if (symbols % 4 != 0 || padding > 2 || (padding > 0 && (symbols - padding) % 4 + padding != 4))
    throw std::runtime_error("Base64: invalid length or padding");
  return out;
}

void Util::CopyTo(std::istream& src, std::ostream& dest) {
  std::array<char, 4096> buffer;
  while (src) {
    src.read(buffer.data(), buffer.size());
    // A short last read sets the stream's fail state but still delivers bytes, so they are written
    // before the loop tests the stream again.
    std::streamsize n = src.gcount();
    if (n <= 0) break;
    dest.write(buffer.data(), n);
  }
}

}  // namespace Halvorn
