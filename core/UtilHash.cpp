// MD5 texts, the MD5 name cache, the bundle load offset and the native byte transforms.
#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Util.h"
#include "platform/lua/NativeBytes.h"

namespace Halvorn {
namespace {

std::string Hex(const unsigned char* digest, unsigned len) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(len * 2, '0');
  for (unsigned i = 0; i < len; ++i) {
    out[2 * i] = kDigits[digest[i] >> 4];
    out[2 * i + 1] = kDigits[digest[i] & 15];
  }
  return out;
}

struct MdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

struct FdClose {
  void operator()(int* fd) const { ::close(*fd); }
};

// The file's MD5. No regular file there (missing, a folder on the way, not a file) is none unless
// `required`, when it raises as every other failure does.
std::optional<std::string> FileMd5(const std::string& file, bool required) {
  auto fail = [&](const std::string& cause) { return std::runtime_error("md5file() fail, error:" + cause); };
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // a FIFO must not block
  if (fd < 0) {
    if (!required && (errno == ENOENT || errno == ENOTDIR)) return std::nullopt;
    throw fail(file + ": " + std::strerror(errno));
  }
  std::unique_ptr<int, FdClose> closer(&fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw fail(file + ": " + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) {
    if (!required) return std::nullopt;
    throw fail(file + ": not a regular file");
  }
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  if (!ctx || !EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr)) throw fail("digest init failed");
  constexpr size_t kChunk = 256 << 10;  // stays in the L2 cache between the copy and the hash
  std::unique_ptr<char[]> buffer(new char[kChunk]);
  for (;;) {
    ssize_t n = ::read(fd, buffer.get(), kChunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw fail(file + ": " + std::strerror(errno));
    }
    if (n == 0) break;
    EVP_DigestUpdate(ctx.get(), buffer.get(), static_cast<size_t>(n));
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned len = 0;
  if (!EVP_DigestFinal_ex(ctx.get(), digest, &len)) throw fail("digest failed");
  return Hex(digest, len);
}

// Passes `content` through one of the native routines; an empty input or an empty answer gives
// the input back unchanged.
std::string Transform(std::string_view content, uint8_t* (*routine)(const uint8_t*, int, int*)) {
  if (content.empty()) return std::string(content);
  if (content.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
    throw std::length_error("byte transform: input too large");
  int outlen = 0;
  uint8_t* out = routine(reinterpret_cast<const uint8_t*>(content.data()), static_cast<int>(content.size()), &outlen);
  if (outlen <= 0) {
    Lua::FreeBytes(out);
    return std::string(content);
  }
  std::string result(reinterpret_cast<const char*>(out), static_cast<size_t>(outlen));
  Lua::FreeBytes(out);
  return result;
}

// The bundle name's stem (no folder, no last extension) as ASCII, one "?" per other character.
std::string AsciiStem(std::string_view name) {
  if (auto slash = name.find_last_of('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
  if (auto dot = name.find_last_of('.'); dot != std::string_view::npos) name = name.substr(0, dot);
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size();) {
    auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // One "?" per UTF-8 encoded character (lead byte plus its continuation bytes).
    out += '?';
    ++i;
    if (c >= 0xC0)
      while (i < name.size() && (static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) ++i;
  }
  return out;
}

}  // namespace

std::string Util::md5(std::string_view source) { return md5ForBytes(source); }

std::string Util::md5ForBytes(std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned len = 0;
  if (!EVP_Digest(data.data(), data.size(), digest, &len, EVP_md5(), nullptr))
    throw std::runtime_error("md5: digest failed");
  return Hex(digest, len);
}

std::string Util::md5file(const std::string& file) { return *FileMd5(file, true); }

std::optional<std::string> Util::md5fileIfPresent(const std::string& file) { return FileMd5(file, false); }

std::string Util::MD5Path(const std::string& source) {
  if (auto it = cachedMD5.find(source); it != cachedMD5.end()) return it->second;
  std::string hash = md5(source);
  cachedMD5.emplace(source, hash);
  md5ToPath.emplace(hash, source);
  return hash;
}

std::string Util::MD5ToPath(const std::string& md5) {
  auto it = md5ToPath.find(md5);
  return it == md5ToPath.end() ? md5 : it->second;
}

int32_t Util::ComputeHash(std::string_view data) {
  uint32_t h = 2166136261u;  // FNV-1a offset basis
  for (unsigned char c : data) {
    h ^= c;
    h *= 16777619u;  // FNV prime
  }
  // Finish: add, xor, add, xor, add. Shift counts are part of the bundle format. The right
  // shifts are arithmetic on the signed value; the sums wrap modulo 2^32.
  auto sar = [](uint32_t v, int n) { return static_cast<uint32_t>(static_cast<int32_t>(v) >> n); };
  h += h << 13;
  h ^= sar(h, 7);
  h += h << 3;
  h ^= sar(h, 17);
  h += h << 5;
  return static_cast<int32_t>(h);
}

std::string Util::NameBytes(std::string_view name) {
  std::string e = Escape(AsciiStem(name));
  if (e.empty()) return {};
  // Unsigned magnitude, so the most negative hash has a defined absolute value (2^31).
  int32_t h = ComputeHash(e);
  uint32_t a = h < 0 ? 0u - static_cast<uint32_t>(h) : static_cast<uint32_t>(h);
  e.resize(a % e.size());
  return e;
}

int32_t Util::Offset(std::string_view name) { return static_cast<int32_t>(NameBytes(name).size()); }

std::string Util::Escape(std::string_view content) { return Transform(content, &Lua::escape); }

std::string Util::Strip(std::string_view content) { return Transform(content, &Lua::strip); }

}  // namespace Halvorn
