// Lua surface of the on-demand files' list (Halvorn.DynamicFileVersionList).
#include "hotupdate/DynamicFileVersionList.h"
#include "hotupdate/HotUpdateLua.h"
#include "platform/lua/Class.h"

namespace Halvorn {

void RegisterDynamicFileVersionListLua() {
  using D = DynamicFileVersionList;
  // StaticField takes the address of a string, while the class holds a character pointer. The
  // static copy keeps that address valid after this function returns.
  static const std::string listName = D::VersionListFileName;
  Lua::Class<D>("Halvorn.DynamicFileVersionList")
      .StaticMethod("New", [](std::optional<std::string> dir, std::optional<bool> compare) {
        // Scripts may leave out both arguments; the fallbacks equal the constructor's own
        // defaults, an empty folder and false. The shared pointer lets scripts and C++ code own
        // the object together.
        return std::make_shared<D>(dir.value_or(""), compare.value_or(false));
      })
      .StaticField("VersionListFileName", &listName)
      .Field("_excludePaths", &D::_excludePaths)
      .Field("_filesToDownload", &D::_filesToDownload)
      .Field("RemoteVersionListContent", &D::RemoteVersionListContent)
      .Method("Init", &D::Init)
      .Method("RemoveOldFiles", &D::RemoveOldFiles)
      .Method("IsValidResPath", &D::IsValidResPath)
      .Method("DownloadDynamicFiles", &D::DownloadDynamicFiles)
      .Method("GetFilePath", &D::GetFilePath)
      .Method("GetFileMd5", &D::GetFileMd5)
      .StaticMethod("VersionHostUrl", &D::VersionHostUrl)
      .StaticMethod("VersionListUrl", &D::VersionListUrl)
      .StaticMethod("DownloadAllDynamicFiles", &D::DownloadAllDynamicFiles);
}

}  // namespace Halvorn
