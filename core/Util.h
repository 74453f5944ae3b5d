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
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Lua {
class Table;
class Value;
}  // namespace Lua

// --- Used by the conversion, scene-object and probe members below ---
namespace Engine {
class Component;
class GameObject;
class Material;
class Sprite;
class Texture2D;
class Transform;
struct RaycastHit;
struct Rect;
struct Vector2;
struct Vector3;
}  // namespace Engine
namespace Halvorn {
struct LuaLeakSnapshot;
}  // namespace Halvorn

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
  // Gunzip whose output may not exceed maxSize bytes (1 GiB at most); raises past it.
  static std::string UnzipBytes(std::string_view bytes, size_t maxSize);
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
  // The same, opening the file once: none when no regular file is there (missing, a folder on
  // the way, not a file); other failures raise as md5file does.
  static std::optional<std::string> md5fileIfPresent(const std::string& file);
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

  // ===== Conversions, random numbers, GBK texts, scene objects, device and memory probes =====
  // (UtilConvert.cpp, UtilObjects.cpp, UtilDevice.cpp; Lua surface in UtilConvertLua.cpp.)
  // Main thread only.

  // --- Lua values to numbers ---
  // nil gives 0, a boolean 1 or 0, a text is parsed in the invariant culture, a fraction rounds
  // half to even. FormatException for a text that is no integer, OverflowException beyond the
  // range, InvalidCastException for tables and other values (app/ValueText.h).
  static int32_t Int(const Lua::Value& o);
  static int64_t Long(const Lua::Value& o);
  // As a 32-bit float, then rounded to 2 decimals half to even (1.125 gives 1.12).
  static float Float(const Lua::Value& o);
  // From the process's one random engine: min up to max - 1 (min when equal;
  // std::invalid_argument when min > max), and min to max with both ends included.
  static int32_t Random(int32_t min, int32_t max);
  static float Random(float min, float max);
  // Everything after the last "_" (the text itself without one).
  static std::string Uid(const std::string& uid);

  // --- GBK (code page 936) byte lengths ---
  // The text's length in GBK bytes; -1 when it does not convert.
  static int32_t GetGBLength(std::string_view utf8String);
  // The text cut to its first `limit` GBK bytes (a cut double-byte character is dropped); a text
  // that fits comes back unchanged. std::invalid_argument for a negative limit.
  static std::string GetStringByLimit(std::string_view utf8String, int32_t limit);

  // --- Scene objects ---
  // The object at the child path `subnode` ("a/b") below go (or below go's parent), or none.
  // std::invalid_argument for no object and, for Peer, an object without a parent.
  static Engine::GameObject* Child(Engine::GameObject* go, const std::string& subnode);
  static Engine::GameObject* Child(Engine::Transform* go, const std::string& subnode);
  static Engine::GameObject* Peer(Engine::GameObject* go, const std::string& subnode);
  static Engine::GameObject* Peer(Engine::Transform* go, const std::string& subnode);
  // Generic helpers for framework code, defined in app/UtilObjects.h. Add: none for no object;
  // else destroys the object's components of type T and adds a new one. Get: the T of the child
  // at `subnode`, or none (for a component, a missing child throws std::runtime_error).
  template <class T>
  static T* Add(Engine::GameObject* go);
  template <class T>
  static T* Add(Engine::Transform* go);
  template <class T>
  static T* Get(Engine::GameObject* go, const std::string& subnode);
  template <class T>
  static T* Get(Engine::Transform* go, const std::string& subnode);
  template <class T>
  static T* Get(Engine::Component* go, const std::string& subnode);
  // Destroys every direct child (at the end of the frame), last first; nothing for none.
  static void ClearChild(Engine::Transform* go);
  // The layer of the object and of everything below it, inactive objects included.
  static void SetObjLayer(Engine::GameObject* obj, int32_t layer);
  static std::shared_ptr<Engine::Material> GetNewMat(const Engine::Material& mat);
  // A sprite of the texture's pixel rectangle, normalised pivot, 100 pixels per unit;
  // std::invalid_argument for no texture or a rectangle outside it.
  static std::shared_ptr<Engine::Sprite> SpriteCreate(const std::shared_ptr<Engine::Texture2D>& texture,
                                                      Engine::Rect rect, Engine::Vector2 pivot);
  // The ray's hit against the default ray-cast layers, unlimited length; all zero for none.
  static Engine::RaycastHit RaycastLine(Engine::Vector3 worldPosition, Engine::Vector3 direction);
  // This frame's vertical scroll-wheel delta.
  static float GetMouseDeltaY();
  static void SetMultiTouchEnabled(bool value);

  // --- Device, language, network ---
  static std::string GetDevice();
  // "IOS", "Android", else the platform's enumeration name.
  static std::string GetDeviceOS();
  static std::string GetDeviceId();
  static std::string GetUdid();
  // Megabytes, as decimal text.
  static std::string GetDeviceMemory();
  static int32_t GetSystemInfoProcessorFrequency();
  static int32_t GetProcessorCount();
  static std::string GetGraphicsDeviceName();
  // The system language's name ("English", "ChineseSimplified").
  static std::string GetLocalLanguage();
  static std::string GetCountry();
  // The last unicast address of the family (0 IPv4, 1 IPv6) over every interface, or the empty
  // text; none when IPv6 is asked for and the system has none.
  static std::optional<std::string> GetLocalIP(int32_t Addfam);
  static void GetDeviceAdId() {}

  // --- Memory counters (bytes) and collections ---
  static double GetMonoHeapSize();
  static double GetMonoUsedSize();
  static double GetTotalReservedMemory();
  static double GetTotalAllocatedMemory();
  static double GetCSTotalMemory();
  static double GetUsedHeapMemory();
  static double GetAllocatedMemoryForGraphicsDriver();
  // Collect and time; both write "<name>! use <ms> ms" to the engine log.
  static void MonoGc();
  static void ResourcesUnloadUnusedAssets();

  // --- Lua heap leak report (the environment of LuaModule::Instance()) ---
  // Baseline snapshot into lastData; a snapshot into CurrentData (both log their figures).
  static void GetStartMemoryLeakCheck();
  static void GetCurrentMemoryLeakCheck();
  // Compares the heap with lastData and writes the report (depth 2) to
  // "logs/泄漏报告_{h}时{m}分{s}秒.txt" in the document folder; filesystem_error when it cannot.
  static void GetConpareMemoryLeakCheck();
  static inline std::shared_ptr<LuaLeakSnapshot> lastData;
  static inline std::shared_ptr<LuaLeakSnapshot> CurrentData;
};

// Installs Util's Lua surface (Halvorn.Util); call once per process.
void RegisterUtilLua();
// Installs the Lua surface of the conversion, scene-object and probe members (Halvorn.Util).
void RegisterUtilConvertLua();

}  // namespace Halvorn
