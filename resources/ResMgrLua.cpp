// Lua surface of ResMgr (Halvorn.ResMgr) as it stands: the file search strategy, the single-file
// readers and writers, the Lua source lookup and the resource entry points. GetLuaFile returns
// the bytes (nil when not found) and the path actually used: local bytes, path = ResMgr.GetLuaFile(p).
#include "platform/engine/AssetBundle.h"
#include "platform/lua/Class.h"
#include "resources/ResMgr.h"

namespace Halvorn {

void RegisterResMgrLua() {
  static const std::string stage = ResMgr::StageFileName, version = ResMgr::VersionFileName,
                           luaVersion = ResMgr::LuaVersionDir, plainDir = ResMgr::PlainLuaStreamingDir;
  Lua::Class<ResMgr>("Halvorn.ResMgr")
      .StaticProperty("Instance", [] { return &ResMgr::Instance(); })
      .StaticField("StageFileName", &stage)
      .StaticField("VersionFileName", &version)
      .StaticField("I18nList", &ResMgr::I18nList)
      .StaticField("LUA_VERSION", &luaVersion)
      .StaticField("PlainLuaStreamingDir", &plainDir)
      .StaticField("_IsForceReadLuaDirect", &ResMgr::_IsForceReadLuaDirect)
      // File search strategy, versions and resource files
      .StaticMethod("SetFileSearchStrategy", &ResMgr::SetFileSearchStrategy)
      .StaticMethod("IsReadDirect", &ResMgr::IsReadDirect)
      .StaticMethod("IsReadFromLocal", &ResMgr::IsReadFromLocal)
      .StaticMethod("LoadFileBytes", &ResMgr::LoadFileBytes)
      .StaticMethod("LoadInAppFileBytes", &ResMgr::LoadInAppFileBytes)
      .StaticMethod("GetLocalVersion", &ResMgr::GetLocalVersion)
      .StaticMethod("GetPackageVersion", &ResMgr::GetPackageVersion)
      .StaticMethod("GetLocalStage", &ResMgr::GetLocalStage)
      .StaticMethod("GetPackageStage", &ResMgr::GetPackageStage)
      .StaticMethod("IsBiggerThan", &ResMgr::IsBiggerThan)
      .StaticMethod("LoadAndUnzipFile", &ResMgr::LoadAndUnzipFile)
      .StaticMethod("LoadAndUnzipInAppFile", &ResMgr::LoadAndUnzipInAppFile)
      .StaticMethod("CopyFile", &ResMgr::CopyFile)
      .StaticMethod("WriteDocFile", [](const std::string& relPath, const std::string& content) {
        ResMgr::WriteDocFile(relPath, content);
      })
      .Method("SetLanguage", &ResMgr::SetLanguage)
      .Method("ChangeLanguage", &ResMgr::ChangeLanguage)
      // Lua sources
      .StaticMethod("GetLuaFile",
                    [](std::string relPath) -> std::tuple<std::optional<std::string>, std::string> {
                      auto bytes = ResMgr::GetLuaFile(relPath);
                      return {bytes, relPath};
                    })
      .StaticMethod("LuaFileExist", &ResMgr::LuaFileExist)
      .StaticMethod("IsForceReadLuaDirect", &ResMgr::IsForceReadLuaDirect)
      .StaticProperty("LUA_VERSION", [] { return std::string(ResMgr::LuaVersionDir); })
      .StaticField("toCacheDirs", &ResMgr::toCacheDirs)
      .StaticProperty("cachedLuaFiles", [] { return ResMgr::cachedLuaFiles; },
                      [](std::optional<std::map<std::string, std::string>> files) { ResMgr::cachedLuaFiles = std::move(files); })
      // Configuration bundle
      .StaticProperty("ConfBundle", [] { return ResMgr::ConfBundle(); })
      .StaticMethod("ClearBundleConf", &ResMgr::ClearBundleConf)
      // Resource entry points
      .Method("GCBundle", &ResMgr::GCBundle)
      .StaticMethod("PreLoadGameFiles", &ResMgr::PreLoadGameFiles)
      .StaticMethod("DisposeAll", &ResMgr::DisposeAll)
      .StaticMethod("ProcessDownloadCompletions", &ResMgr::ProcessDownloadCompletions);
}

}  // namespace Halvorn
