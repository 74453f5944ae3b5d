#pragma once
// Shared operations of the framework and the Lua code: gzip and zlib, MD5 texts and the MD5
// names of resource paths, file helpers, zip archives, the bundle load offset and the native byte
// transforms, preference wrappers, calls into Lua modules, platform flags, time stamps and a few
// switches forwarded to subsystems that own them. Byte arrays are std::string (any bytes).
//
// Threads: the MD5 name cache, the preference wrappers, the Lua calls and the forwarding switches
// are main-thread only; everything else keeps no state and may run on any thread.
// Errors: codecs raise std::runtime_error on invalid data; file helpers raise
// std::filesystem::filesystem_error (or std::invalid_argument for a path without a folder part).
// The file writers write to a temporary file beside the target and rename it into place.
#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Lua {
class Table;
class Value;
}  // namespace Lua

namespace Halvorn {

class Util {
 public:
  Util() = default;

  // The native library that exports `escape` and `strip`.
  static constexpr const char* LUADLL = "halvorn_lua";

  // --- Compression (gzip RFC 1952 at level 6; zlib RFC 1950) ---
  static std::string Zip(std::string_view bytes);
  // Gzip stream to text; an empty input gives the empty text. Checks CRC and length.
  static std::string Unzip(std::string_view bytes);
  static std::string UnzipBytes(std::string_view bytes);
  // zlib stream to text; the trailing Adler-32 checksum is checked.
  static std::string DecompressToString(std::string_view compressedBytes);
  // Base64 text of a zlib stream to text.
  static std::string DecodeReport(std::string_view content);
  // Copies until the source is exhausted, through a 4096-byte buffer.
  static void CopyTo(std::istream& src, std::ostream& dest);

  // --- MD5 texts (32 lower-case hex digits) ---
  static std::string md5(std::string_view source);
  static std::string md5ForBytes(std::string_view data);
  // Raises std::runtime_error "md5file() fail, error:" + cause.
  static std::string md5file(const std::string& file);
  // md5(source) through a process-wide cache that also remembers the way back.
  static std::string MD5Path(const std::string& source);
  // The text MD5Path computed `md5` from, or `md5` itself.
  static std::string MD5ToPath(const std::string& md5);

  // --- Files ---
  static int64_t fileSize(const std::string& file);
  // Whole file as UTF-8 text; a byte-order mark (UTF-8, UTF-16 LE/BE, UTF-32 LE/BE) is honoured
  // and removed.
  static std::string GetFileText(const std::string& path);
  static std::string GetFileBytes(const std::string& path);
  // Creates the folder part of `path` (everything before the file name) with its parents.
  static void EnsureHaveDir(const std::string& path);
  static void WriteFile(const std::string& path, std::string_view bytes, bool compress);
  // With `compress` the gzip bytes are written as they are.
  static void WriteTextFile(const std::string& path, std::string_view content, bool compress);
  static void DeleteFile(const std::string& path);
  static void DeleteDir(const std::string& path);
  // Standard Base64 (white space ignored); raises std::runtime_error on invalid text.
  static std::string FromBase64String(std::string_view str);
  // Recursive copy; a file whose name contains any of `ignores` is skipped. With
  // `addMD5Extension` each copy is named file + "." + its MD5 and skipped when already there.
  static void DirectoryCopy(const std::string& sourceDirName, const std::string& destDirName,
                            const std::vector<std::string>& ignores = {}, bool addMD5Extension = false);
  // Like DirectoryCopy, but a destination folder whose path contains any of `ignores` is not
  // copied at all (nor anything below it), and no file is skipped by name.
  static void DirectoryCopy_1(const std::string& sourceDirName, const std::string& destDirName,
                              const std::vector<std::string>& ignores = {}, bool addMD5Extension = false);
  static bool IsIgnoreFile(const std::string& path);
  // Zip of every file under `source` except ignored ones, entries named relative to `source`.
  static void PackZip(const std::string& source, const std::string& target);
  // Zip (deflate level 6) of every file under `targetDir` except "release.zip"/"develop.zip",
  // entries named relative to `targetDir`.
  static void ZipFolder(const std::string& targetDir, const std::string& zipFile);

  // --- Bundle load offset and the native byte transforms ---
  // Byte offset at which the bundle file of `name` is opened; the packer pads by the same count.
  static int32_t Offset(std::string_view name);
  static std::string NameBytes(std::string_view name);
  // FNV-1a 32 with a fixed five-step finish, as a signed value.
  static int32_t ComputeHash(std::string_view data);
  static std::string Escape(std::string_view content);
  static std::string Strip(std::string_view content);

  // --- Player preferences (texts) ---
  static void CleanPlayerData();
  // The stored text; else, for an absent or empty default, the empty text (nothing stored);
  // else the default, which is then stored.
  static std::string GetPlayerData(const std::string& key, const std::optional<std::string>& defaultValue);
  static void SetPlayerData(const std::string& key, const std::string& value);
  static void DeletePlayerData(const std::string& key);

  // --- Calls into Lua modules ---
  // Imports module `luaPath` (which must be a table: asserted), then CallMethod on it.
  static std::optional<std::vector<Lua::Value>> CallScriptMethod(const std::string& luaPath, const std::string& func,
                                                                 const std::vector<Lua::Value>& args);
  // The function at the dotted path `func` inside `table`, called with `args`: its results, or
  // none when there is no such function. Errors raised in Lua reach the caller as Lua::Error.
  static std::optional<std::vector<Lua::Value>> CallMethod(const Lua::Table& table, const std::string& func,
                                                           const std::vector<Lua::Value>& args);

  // --- Build and platform ---
  static bool IsEditor() { return false; }
  static bool IsAndroid() { return true; }
  static bool IsWin() { return false; }
  static bool IsIos() { return false; }
  static std::string GetPlayformStr();
  static std::string ModeInfo() { return {}; }
  static std::string GetPlatformUrl();
  // First two "."-separated parts; raises std::out_of_range for a text without ".".
  static std::string GetBaseVersion(const std::string& version);

  // --- Unix time stamps (UTC) ---
  static int64_t GetTime();       // milliseconds, truncated
  static int64_t GetTimestamp();  // seconds, rounded half to even
  static int64_t GetNowMS();      // milliseconds of the same instant as GetTime
  // Where the time stamps read the clock; empty means the system clock (tests set it).
  static inline std::function<std::chrono::system_clock::time_point()> Clock;

  // --- Forwarding switches: the owning subsystems set these hooks when they stand ---
  struct ForwardingHooks {
    std::function<void(int)> SetRenderFrameInterval;
    std::function<void(bool)> SetRenderFrameEnabled;
    std::function<void(bool)> SetRenderFrameGlobalEnabled;
    std::function<void()> DownloadAllDynamicFiles;
  };
  static inline ForwardingHooks Forwarding;
  static void SetRenderFrameInterval(int interval);
  static void SenRenderFrameEnabled(bool enabled);
  static void SetRenderFrameGlobalEnabled(bool enabled);
  static void DownloadAllDynamicFiles();

  // The MD5Path cache: path -> MD5 and MD5 -> path; entries are never removed.
  static inline std::unordered_map<std::string, std::string> cachedMD5;
  static inline std::unordered_map<std::string, std::string> md5ToPath;
};

// Installs Util's Lua surface (Halvorn.Util); call once per process.
void RegisterUtilLua();

}  // namespace Halvorn
