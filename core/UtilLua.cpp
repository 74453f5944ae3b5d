// Lua surface of Util (Halvorn.Util): every member but the stream copy, which Lua has no streams
// for. Paths that Lua hands to the writers, the deleters and the archive and copy targets must
// lie inside the document folder or the temporary cache folder; anything else is refused with an
// error log and a Lua error, and nothing is written.
#include <lua.hpp>

#include <stdexcept>

#include "core/Log.h"
#include "core/SafePath.h"
#include "core/Util.h"
#include "platform/engine/Application.h"
#include "platform/lua/Class.h"

namespace Halvorn {
namespace {

using Paths = std::optional<std::vector<std::string>>;
using Args = std::optional<std::vector<Lua::Value>>;

// Whether Lua may write at `path`; a refusal is logged and raised as a Lua error, so the caller
// can tell it from a write.
bool Writable(const char* operation, const std::string& path) {
  // The folders are read anew on each call, so the check follows the values the engine holds at
  // that moment.
  const std::vector<std::string> roots = {Engine::Application::persistentDataPath,
                                          Engine::Application::temporaryCachePath};
  // The result is true or an exception, never false. The if in the lambdas below thus runs the
  // operation after a pass, and a refusal leaves the lambda by the throw.
  if (SafePath::Within(path, roots)) return true;
  const std::string message = std::string("Util.") + operation + ": refused path \"" + path +
                              "\": outside the document and cache folders";
  // Logged before the throw, so the refusal is on record even when the script catches the error.
  // The message names the operation and the path.
  Log::Error(message);
  throw std::runtime_error(message);
}

}  // namespace

// Binds names to Util functions in one chain. Entries that change files wrap the call in a lambda
// that asks Writable first; a new member of that kind needs the same guard, since Util's own
// functions do not check where a path lies. The quoted names are what scripts call, so renaming
// one breaks its callers.
void RegisterUtilLua() {
  // StaticField receives the address of this string. Being static, it outlives this function, so
  // the pointer stays valid for later reads from Lua.
  static const std::string luaDll = Util::LUADLL;
  // Unzip takes an optional, so nil from Lua is accepted and gives an empty string without calling
  // Util::Unzip. The other compression entries take a plain string.
  Lua::Class<Util>("Halvorn.Util")
      .Constructor<>()
      .StaticField("LUADLL", &luaDll)
      // Compression
      .StaticMethod("Zip", [](const std::string& bytes) { return Util::Zip(bytes); })
      .StaticMethod("Unzip", [](const std::optional<std::string>& bytes) { return bytes ? Util::Unzip(*bytes) : ""; })
      .StaticMethod("UnzipBytes", [](const std::string& bytes) { return Util::UnzipBytes(bytes); })
      .StaticMethod("DecompressToString", [](const std::string& bytes) { return Util::DecompressToString(bytes); })
      .StaticMethod("DecodeReport", [](const std::string& content) { return Util::DecodeReport(content); })
      // MD5 texts
      .StaticMethod("md5", [](const std::string& source) { return Util::md5(source); })
      .StaticMethod("md5ForBytes", [](const std::string& data) { return Util::md5ForBytes(data); })
      .StaticMethod("md5file", &Util::md5file)
      .StaticMethod("MD5Path", &Util::MD5Path)
      .StaticMethod("MD5ToPath", &Util::MD5ToPath)
      // Files
      .StaticMethod("fileSize", &Util::fileSize)
      .StaticMethod("GetFileText", &Util::GetFileText)
      .StaticMethod("GetFileBytes", &Util::GetFileBytes)
      .StaticMethod("EnsureHaveDir",
                    [](const std::string& path) {
                      // The path is checked as given, including its last part, although
                      // Util::EnsureHaveDir creates just the folder before the last slash.
                      if (Writable("EnsureHaveDir", path)) Util::EnsureHaveDir(path);
                    })
      .StaticMethod(
          "WriteFile",
          [](const std::string& path, const std::string& bytes, bool compress) {
            // The check must come first because Util::WriteFile creates missing folders before it
            // writes. When a script leaves out compress, the defaults below supply false and the
            // bytes are stored as they are.
            if (Writable("WriteFile", path)) Util::WriteFile(path, bytes, compress);
          },
          Lua::Defaults(false))
      .StaticMethod(
          "WriteTextFile",
          [](const std::string& path, const std::string& content, bool compress) {
            // Util::WriteTextFile forwards to Util::WriteFile, but the guard gets this entry's own
            // name, so the log shows which function the script called.
            if (Writable("WriteTextFile", path)) Util::WriteTextFile(path, content, compress);
          },
          Lua::Defaults(false))
      .StaticMethod("DeleteFile",
                    [](const std::string& path) {
                      // A path outside the folders raises an error, while a missing file inside
                      // them is no error: Util::DeleteFile then does nothing. A script therefore
                      // cannot tell from a quiet return that something was deleted.
                      if (Writable("DeleteFile", path)) Util::DeleteFile(path);
                    })
      .StaticMethod("DeleteDir",
                    [](const std::string& path) {
                      // Here too a missing folder returns quietly. A link to a folder passes
                      // through without effect, because Util::DeleteDir acts on real folders only.
                      if (Writable("DeleteDir", path)) Util::DeleteDir(path);
                    })
      .StaticMethod("FromBase64String", [](const std::string& str) { return Util::FromBase64String(str); })
      .StaticMethod("DirectoryCopy",
                    [](const std::string& source, const std::string& dest, const Paths& ignores, bool addMD5Extension) {
                      // The source is only read, so the check applies to the destination. A nil
                      // ignore list becomes an empty one, which skips no file, and addMD5Extension
                      // is false when left out.
                      if (Writable("DirectoryCopy", dest))
                        Util::DirectoryCopy(source, dest, ignores.value_or(std::vector<std::string>{}), addMD5Extension);
                    },
                    Lua::Defaults(false))
      .StaticMethod("DirectoryCopy_1",
                    [](const std::string& source, const std::string& dest, const Paths& ignores, bool addMD5Extension) {
                      // Takes the same arguments, but the ignore entries are compared with full
                      // destination paths. Those begin with the document or cache folder, so an
                      // entry that occurs in that leading part makes the call copy nothing,
                      // without an error.
                      if (Writable("DirectoryCopy_1", dest))
                        Util::DirectoryCopy_1(source, dest, ignores.value_or(std::vector<std::string>{}), addMD5Extension);
                    },
                    Lua::Defaults(false))
      .StaticMethod("IsIgnoreFile", &Util::IsIgnoreFile)
      .StaticMethod("PackZip",
                    [](const std::string& source, const std::string& target) {
                      // The check is on the second argument, the archive to be written; the source
                      // is passed on unchecked.
                      if (Writable("PackZip", target)) Util::PackZip(source, target);
                    })
      .StaticMethod("ZipFolder",
                    [](const std::string& targetDir, const std::string& zipFile) {
                      // Again the second argument is the one checked. The folder comes first and
                      // the archive after it, so swapping them would guard the wrong path.
                      if (Writable("ZipFolder", zipFile)) Util::ZipFolder(targetDir, zipFile);
                    })
      // Bundle load offset and byte transforms
      .StaticMethod("Offset", [](const std::string& name) { return Util::Offset(name); })
      .StaticMethod("NameBytes", [](const std::string& name) { return Util::NameBytes(name); })
      .StaticMethod("ComputeHash", [](const std::string& data) { return Util::ComputeHash(data); })
      .StaticMethod("Escape", [](const std::string& content) { return Util::Escape(content); })
      .StaticMethod("Strip", [](const std::string& content) { return Util::Strip(content); })
      // Player preferences
      .StaticMethod("CleanPlayerData", &Util::CleanPlayerData)
      .StaticMethod("GetPlayerData", &Util::GetPlayerData)
      .StaticMethod("SetPlayerData", &Util::SetPlayerData)
      .StaticMethod("DeletePlayerData", &Util::DeletePlayerData)
      // Calls into Lua
      // The arguments come as one list, as XLuaEvent.CallEvent takes them; the results as an
      // array, or nil when there is no such function.
      .StaticMethod("CallScriptMethod",
                    [](const std::string& luaPath, const std::string& func, const Args& args) {
                      // A nil argument list becomes an empty vector, so a script can leave it out
                      // for a function that takes nothing. The arguments must come as one table:
                      // values listed separately after func do not match this signature.
                      return Util::CallScriptMethod(luaPath, func, args.value_or(std::vector<Lua::Value>{}));
                    })
      .StaticMethod("CallMethod",
                    [](const Lua::Table& table, const std::string& func, const Args& args) {
                      // Works like CallScriptMethod, with the difference that the caller passes
                      // the Lua table itself instead of a path to it. The same rule for a nil
                      // argument list applies.
                      return Util::CallMethod(table, func, args.value_or(std::vector<Lua::Value>{}));
                    })
      // Build and platform
      .StaticMethod("IsEditor", &Util::IsEditor)
      .StaticMethod("IsAndroid", &Util::IsAndroid)
      .StaticMethod("IsWin", &Util::IsWin)
      .StaticMethod("IsIos", &Util::IsIos)
      .StaticMethod("GetPlayformStr", &Util::GetPlayformStr)
      .StaticMethod("ModeInfo", &Util::ModeInfo)
      .StaticMethod("GetPlatformUrl", &Util::GetPlatformUrl)
      .StaticMethod("GetBaseVersion", &Util::GetBaseVersion)
      // Time stamps
      .StaticMethod("GetTime", &Util::GetTime)
      .StaticMethod("GetTimestamp", &Util::GetTimestamp)
      .StaticMethod("GetNowMS", &Util::GetNowMS)
      // Forwarding switches
      .StaticMethod("SetRenderFrameInterval", &Util::SetRenderFrameInterval)
      .StaticMethod("SenRenderFrameEnabled", &Util::SenRenderFrameEnabled)
      .StaticMethod("SetRenderFrameGlobalEnabled", &Util::SetRenderFrameGlobalEnabled)
      .StaticMethod("DownloadAllDynamicFiles", &Util::DownloadAllDynamicFiles);
}

}  // namespace Halvorn
