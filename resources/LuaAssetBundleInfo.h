#pragma once
// One open Lua group bundle ("lgame/" + group): its sources are text assets named by the MD5 path
// of the lower-case source path. Opened synchronously, at its byte offset, when made. A value
// type: the cache in ResMgr holds the copy that counts. Main thread only.
#include <memory>
#include <optional>
#include <string>

namespace Engine {
class AssetBundle;
}

namespace Halvorn {

class LuaAssetBundleInfo {
 public:
  // `readDirect` is not used (the record never reads directly); the bundle opens at once.
  LuaAssetBundleInfo(bool readDirect, bool useStreaming, std::string luaFile);

  bool useStreaming() const { return _useStreaming; }
  void SetUseStreaming(bool value) { _useStreaming = value; }
  bool isReadDirect() const { return _isReadDirect; }
  void SetIsReadDirect(bool value) { _isReadDirect = value; }

  // The synchronous open of the bundle's file at Util.Offset(path); none when it cannot be found
  // or opened.
  std::shared_ptr<Engine::AssetBundle> LoadBundle();
  // The bytes of the source at luaPath; none when the asset is missing or no bundle is open.
  std::optional<std::string> GetLuaFile(const std::string& luaPath) const;

  bool _useStreaming = false;
  bool _isReadDirect = false;
  std::shared_ptr<Engine::AssetBundle> ab;
  std::string path;
};

}  // namespace Halvorn
